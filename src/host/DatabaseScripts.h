#pragma once
#include <string_view>

namespace host {

// The scripts of db/sqlite and db/postgres, built into the library: the schema that every
// database has, and the demo company that goes on top of it, in each backend's native SQL.
std::string_view SqliteSchemaScript();
std::string_view SqliteDemoScript();
std::string_view PostgresSchemaScript();
std::string_view PostgresDemoScript();

}  // namespace host
