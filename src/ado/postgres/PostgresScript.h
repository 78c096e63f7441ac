#pragma once
#include <string>
#include <string_view>

#include "ado/ConnectionString.h"

namespace ado::postgres {

// Runs a script of PostgreSQL's own SQL (a schema, demo rows: several statements, dollar-quoted
// function bodies) on the database that a `Provider=PostgreSQL` connection string names, in one
// transaction, after the T-SQL support objects are installed there. Throws ProviderError naming
// the failing statement's message (never the password); nothing of the script stays then.
void RunScript(const ConnectionString& connectString, std::string_view sql);

// Whether the database that the connection string names has a table of that name in its
// current schema (compared without regard to case).
bool HasTable(const ConnectionString& connectString, std::string_view table);

// "Host=...;Port=...;Database=...;User ID=..." for messages: the connection string without its
// password.
std::string Describe(const ConnectionString& connectString);

}  // namespace ado::postgres
