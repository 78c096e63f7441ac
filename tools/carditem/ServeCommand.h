#pragma once
#include <cstddef>
#include <iosfwd>
#include <string>

namespace carditem {

// The `serve` subcommand's flags; each one given overrides the configuration file.
struct ServeOptions {
    std::string listen;         // --listen HOST:PORT
    std::string dbPath;         // --db: one SQLite data source
    std::string connectString;  // --connect: one data source
    std::string configFile;     // --config: a TOML file
    std::string tlsCert, tlsKey;
    bool insecureHttp = false;
    std::size_t workers = 0;
};

// Runs the network server in the foreground with the command line's JSON value forms (see
// server/ServerProcess.h); answers its exit code. A setting or data source it cannot use prints
// the error object to `err` and answers 1. The request log goes to `err`.
int RunServeCommand(const ServeOptions& options, std::ostream& err);

}  // namespace carditem
