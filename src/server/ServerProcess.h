#pragma once
#include <iosfwd>

#include "server/ServerConfig.h"
#include "server/ValueCodec.h"

namespace server {

// Runs the server in the foreground until SIGTERM or SIGINT: checks the settings (plain HTTP only
// on loopback unless insecureHttp), creates the server's tables where a data source lacks them,
// opens every data source, listens, and logs one JSON line per request to `log`, starting with
// {"event":"listening","host":…,"port":…} (the port that was taken when the configured one is 0).
// A signal stops accepting; the calls in flight get `stopGrace` to finish, then the process
// answers 0 (or exits with 1 when some are still running). Call it from the main thread before
// other threads start: it blocks the two signals for every thread it makes.
// Raises ComError for settings or data sources it cannot use, before it listens.
int RunServer(const ServerConfig& config, const ValueCodec& codec, std::ostream& log);

}  // namespace server
