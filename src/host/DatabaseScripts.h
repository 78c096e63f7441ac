#pragma once
#include <string_view>

namespace host {

// The scripts of db/sqlite, built into the library: the schema that every database has, and the
// demo company that goes on top of it. Native SQLite text.
std::string_view SqliteSchemaScript();
std::string_view SqliteDemoScript();

}  // namespace host
