/*
 * Builds the server configuration in layers: the defaults, then the TOML file if one is given,
 * then each command-line flag that was set. The result goes to RunServer together with a codec
 * made of the command line's JSON conversions, and RunServer's result is the exit code.
 */
#include "ServeCommand.h"

#include <ostream>

#include "Descriptor.h"
#include "JsonValues.h"
#include "server/ServerProcess.h"

namespace carditem {

int RunServeCommand(const ServeOptions& options, std::ostream& err) {
    try {
        server::ServerConfig config;
        if (!options.configFile.empty()) server::LoadServerConfig(options.configFile, config);
        // Either flag replaces all the file's data sources with a single one named "default".
        if (!options.dbPath.empty() || !options.connectString.empty())
            config.sources = {{"default", ConnectStringOf({options.dbPath, options.connectString, {}, {}})}};
        if (!options.listen.empty()) config.listen = options.listen;
        if (!options.tlsCert.empty()) config.tlsCert = options.tlsCert;
        if (!options.tlsKey.empty()) config.tlsKey = options.tlsKey;
        if (options.insecureHttp) config.insecureHttp = true;
        // A workers value of 0 means the flag was not given, so the file's or the default value
        // stays.
        if (options.workers) config.workers = options.workers;
        const server::ValueCodec codec{[](const nlohmann::ordered_json& json) { return FromJson(json); },
                                       [](const automation::Variant& value) { return ToJson(value); },
                                       [](const automation::ComError& error) { return ErrorToJson(error); }};
        return server::RunServer(config, codec, err);
    } catch (const automation::ComError& e) {
        err << ErrorToJson(e) << '\n';
    } catch (const std::exception& e) {
        err << ErrorToJson(automation::ComError(automation::E_FAIL, "carditem.serve", e.what())) << '\n';
    }
    return 1;
}

}  // namespace carditem
