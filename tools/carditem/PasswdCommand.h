#pragma once
#include <iosfwd>
#include <string>

namespace carditem {

// The `passwd` subcommand: reads the new password as one line from `in` and stores only its
// salted slow hash for the user in the database, creating the server's tables there when they are
// missing. Prints a confirmation to `out` and answers 0; a failure prints the error object to
// `err` and answers 1.
int RunPasswdCommand(const std::string& user, const std::string& connectString, std::istream& in,
                     std::ostream& out, std::ostream& err);

}  // namespace carditem
