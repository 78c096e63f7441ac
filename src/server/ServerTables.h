#pragma once
#include <string_view>

namespace server {

// The server's own tables in a suite database (passwords, sessions, failed logins): the last
// section of each backend's schema script, from its "Network server" heading on, which every new
// database gets. EnsureServerTables runs that section on a database made before it existed; the
// section creates only what is missing. SQLite: the file must exist. Raises ComError naming the
// database (never a password) when it cannot. Call it before the process reads the database
// through the data-access layer, whose catalogue is read once per session.
void EnsureServerTables(std::string_view connectString);

}  // namespace server
