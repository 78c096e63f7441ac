/*
 * Reads the server's TOML file into a ServerConfig with toml++ and checks the result.
 * LoadServerConfig walks the root table's keys and routes each one to a Reader method. That method
 * checks the TOML type and names the file and key in any error. [[source]] tables go through
 * ReadSource. An unknown key or wrong type throws at once, and config then keeps whatever was
 * already assigned. CheckServerConfig is a separate pass over the finished values, so it judges
 * them however they were set.
 */
#include "server/ServerConfig.h"

#include <toml++/toml.h>

#include <set>

#include "automation/ComError.h"
#include "automation/NoCase.h"

namespace server {
namespace {

constexpr const char* kSource = "carditem.serve";

// [[noreturn]] lets the Reader methods end after a call to Bad without a return statement.
[[noreturn]] void Bad(const std::string& what) {
    throw automation::ComError(automation::E_INVALIDARG, kSource, what);
}

class Reader {
  public:
    explicit Reader(const std::string& path) : path_(path) {}

    std::string Text(const toml::node& node, const std::string& key) const {
        // An empty optional means the node is not a string, which is reported with the file and
        // key.
        if (auto value = node.value<std::string>()) return *value;
        Bad(Where(key) + " must be a string");
    }
    bool Flag(const toml::node& node, const std::string& key) const {
        if (auto value = node.value<bool>()) return *value;
        Bad(Where(key) + " must be true or false");
    }
    std::size_t Count(const toml::node& node, const std::string& key) const {
        const auto value = node.value<std::int64_t>();
        // Negatives are refused before the cast, which would otherwise wrap: -1 would become
        // 18446744073709551615.
        if (!value || *value < 0) Bad(Where(key) + " must be a whole number of at least 0");
        return static_cast<std::size_t>(*value);
    }
    std::string Where(const std::string& key) const { return "In " + path_ + ": " + key; }

  private:
    std::string path_;
};

std::string SqliteConnectString(const std::string& path) {
    // Braces quote a path that contains ';', which would otherwise end the Data Source value:
    // "a;b.db" becomes Data Source={a;b.db}.
    return "Provider=SQLite;Data Source=" + (path.find(';') != std::string::npos ? "{" + path + "}" : path);
}

DataSource ReadSource(const Reader& reader, const toml::node& node, std::size_t index) {
    // Sources are numbered from 1 in messages, so the first [[source]] is "source 1".
    const std::string where = "source " + std::to_string(index + 1);
    const toml::table* table = node.as_table();
    if (!table) Bad(reader.Where(where) + " must be a table with name and connect (or db)");
    DataSource source;
    for (const auto& [key, value] : *table) {
        const std::string name(key.str());
        if (name == "name") {
            source.name = reader.Text(value, where + ".name");
        } else if (name == "connect" || name == "db") {
            // connect and db both fill connectString, so a table that gives both is refused.
            if (!source.connectString.empty()) Bad(reader.Where(where) + " names its database twice");
            const std::string text = reader.Text(value, where + "." + name);
            // db holds a SQLite file path that is turned into a connection string; connect is used
            // as written.
            source.connectString = name == "db" ? SqliteConnectString(text) : text;
        } else {
            Bad(reader.Where(where + "." + name) + " is not a setting of a source");
        }
    }
    // An empty name or connection string counts as missing.
    if (source.name.empty() || source.connectString.empty())
        Bad(reader.Where(where) + " needs a name and connect (or db)");
    return source;
}

}  // namespace

void LoadServerConfig(const std::string& path, ServerConfig& config) {
    toml::table root;
    try {
        // parse_file throws parse_error both for bad syntax and for a file it cannot read.
        root = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        Bad("Cannot read the configuration " + path + ": " + std::string(e.description()));
    }
    const Reader reader(path);
    // Keys are compared with their case, so "Listen" is an unknown key.
    for (const auto& [key, value] : root) {
        const std::string name(key.str());
        // Scalar keys overwrite whatever config already held.
        if (name == "listen")
            config.listen = reader.Text(value, name);
        else if (name == "tls_cert")
            config.tlsCert = reader.Text(value, name);
        else if (name == "tls_key")
            config.tlsKey = reader.Text(value, name);
        else if (name == "insecure_http")
            config.insecureHttp = reader.Flag(value, name);
        else if (name == "workers")
            config.workers = reader.Count(value, name);
        else if (name == "connections")
            config.connections = reader.Count(value, name);
        else if (name == "max_body_bytes")
            config.maxBodyBytes = reader.Count(value, name);
        else if (name == "max_json_depth")
            config.maxJsonDepth = reader.Count(value, name);
        else if (name == "max_header_bytes")
            config.maxHeaderBytes = reader.Count(value, name);
        else if (name == "keep_alive_seconds")
            config.keepAlive = std::chrono::seconds(reader.Count(value, name));
        else if (name == "session_idle_seconds")
            config.sessionIdle = std::chrono::seconds(reader.Count(value, name));
        else if (name == "stop_grace_seconds")
            config.stopGrace = std::chrono::seconds(reader.Count(value, name));
        else if (name == "source") {
            const toml::array* sources = value.as_array();
            if (!sources) Bad(reader.Where(name) + " must be an array of tables ([[source]])");
            // The file's sources replace any held already rather than being added to them.
            config.sources.clear();
            for (std::size_t i = 0; i < sources->size(); ++i)
                config.sources.push_back(ReadSource(reader, (*sources)[i], i));
        } else {
            Bad(reader.Where(name) + " is not a setting of the server");
        }
    }
}

void CheckServerConfig(const ServerConfig& config) {
    if (config.sources.empty())
        Bad("No data source: give --db, --connect or a configuration with [[source]]");
    std::set<std::string> names;
    // Names must be unique without regard to ASCII case: "Main" and "main" clash.
    for (const auto& source : config.sources)
        if (!names.insert(automation::LowerAscii(source.name)).second)
            Bad("Two data sources are named " + source.name);
    // Neither set means plain HTTP; exactly one set is refused.
    if (config.tlsCert.empty() != config.tlsKey.empty()) Bad("TLS needs both a certificate and a key");
    // workers, keep_alive_seconds and stop_grace_seconds may be 0; RunServer turns workers 0 into
    // twice the cores.
    if (config.connections == 0 || config.maxBodyBytes == 0 || config.maxJsonDepth == 0 ||
        config.maxHeaderBytes == 0 || config.sessionIdle.count() == 0)
        Bad("connections, max_body_bytes, max_json_depth, max_header_bytes and session_idle_seconds must be "
            "above 0");
}

}  // namespace server
