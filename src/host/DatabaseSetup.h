#pragma once
#include <string>
#include <string_view>

namespace host {

// Creates the suite's database that a connection string names: the schema (tables, indexes,
// catalogue rows, the administrator) and, when `demo` is true, the demo company. SQLite: the file
// must not exist yet (or be empty); a stale counters file of the number service beside it is
// removed; answers the database file's path. PostgreSQL: the database must exist and hold none of the
// suite's tables; answers its description (host, port, database, user; never the password). All
// or nothing: on a failure the new file is removed again, or the transaction rolled back. Raises
// automation::ComError (source "carditem.init") naming what went wrong.
std::string CreateSuiteDatabase(std::string_view connectString, bool demo);

}  // namespace host
