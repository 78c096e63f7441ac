#pragma once
#include <iosfwd>
#include <string>

namespace carditem {

// The `sql` subcommand: runs a T-SQL batch on a connection string through the data access layer
// and prints one JSON array holding, for each result set of the batch in order, the array of its
// rows (objects of field name and value). Statements without a result set add nothing. A failure
// prints {"error": {...}} to `err` and answers 1; success answers 0.
int RunSqlCommand(const std::string& connectString, const std::string& text, std::ostream& out,
                  std::ostream& err);

}  // namespace carditem
