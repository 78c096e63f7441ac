#pragma once
#include <string>
#include <string_view>

namespace dozud {

// How the component and the ledger routines put stored or passed texts into statement texts as
// they are: a name (table, column, key) only as one plain token, and a text inside a LIKE pattern
// only with its wildcards escaped, so that no such text can change what a statement does or which
// rows it reaches. Pure functions; any thread.

// True for a plain SQL name: an ASCII letter or "_", then ASCII letters, digits and "_".
bool IsPlainSqlName(std::string_view name);

// `name` when it is a plain SQL name; else error 5 with the current error source and a
// description naming `what` and the name.
const std::string& PlainSqlName(const std::string& name, std::string_view what);

// The escape character of the LIKE patterns built from stored texts.
inline constexpr char kLikeEscape = '!';
// The clause that follows such a pattern: " escape '!'".
inline constexpr std::string_view kLikeEscapeClause = " escape '!'";

// `text` as a part of a LIKE pattern (followed by kLikeEscapeClause) that matches only the text
// itself: "%", "_", "[", "]" and the escape character are escaped ("50%_x" gives "50!%!_x").
// Apostrophes stay as they are (a literal doubles them).
std::string LikeLiteral(std::string_view text);

}  // namespace dozud
