#pragma once
#include <iosfwd>
#include <string>

namespace carditem {

// The `init` subcommand: creates the suite's database that the connection string names (SQLite:
// the file must not exist yet), with the demo company when `demo` is true. Prints where the
// database is to `out` and answers 0; a failure prints its description to `err` and answers 1.
int RunInitCommand(const std::string& connectString, bool demo, std::ostream& out, std::ostream& err);

}  // namespace carditem
