#pragma once
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace server {

// A database the server serves (a company): its name, which logins choose it by, and its ADO
// connection string.
struct DataSource {
    std::string name;
    std::string connectString;
};

// Everything `carditem serve` runs with. Built by LoadServerConfig and the command line's flags,
// then read only.
struct ServerConfig {
    std::string listen = "127.0.0.1:8080";  // HOST:PORT; port 0 takes a free one
    std::vector<DataSource> sources;        // the first is the default when it is the only one
    std::string tlsCert, tlsKey;            // PEM files; both or neither
    bool insecureHttp = false;              // allows plain HTTP on an address outside loopback
    std::size_t workers = 0;                // calls (and logins) that run at once; 0: twice the cores
    std::size_t connections = 64;           // connections served at once, each on a thread of its own
    std::size_t maxBodyBytes = 1 << 20;
    std::size_t maxJsonDepth = 64;
    std::size_t maxHeaderBytes = 8192;
    std::chrono::seconds keepAlive{5};  // how long an idle connection is kept open
    std::chrono::seconds sessionIdle{30 * 60};
    std::chrono::seconds stopGrace{30};  // how long a stop waits for the calls in flight
};

// Reads a TOML file into `config`, over the values it holds already. Keys: listen, tls_cert,
// tls_key, insecure_http, workers, connections, max_body_bytes, max_json_depth, max_header_bytes,
// keep_alive_seconds, session_idle_seconds, stop_grace_seconds, and [[source]] tables with name
// and connect (or db, an SQLite file). Raises ComError E_INVALIDARG naming the file and the key
// that is wrong, unknown or of the wrong type.
void LoadServerConfig(const std::string& path, ServerConfig& config);

// Raises ComError E_INVALIDARG when the settings cannot run: no data source, two of one name, a
// certificate without a key, limits of zero.
void CheckServerConfig(const ServerConfig& config);

}  // namespace server
