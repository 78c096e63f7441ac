#pragma once
#include <string>
#include <string_view>

#include "builder/SqlNames.h"  // LikeLiteral and its escape clause

namespace dozud {

// How the ledger routines put names into the SQL fragments they hand to their callers: only as
// plain identifiers (text values go in as literals through EscapeQuotes). A refused name raises
// error 5 (invalid procedure call or argument) with the current error source and a description
// naming what the name was for. Pure functions; any thread.

// True for a plain T-SQL identifier: a letter or "_", then letters, digits and "_", and no
// reserved word of the T-SQL front end.
bool IsPlainIdentifier(std::string_view text);

// `name` when it is a plain identifier, else the error above naming `what`.
const std::string& PlainName(const std::string& name, std::string_view what);

// `name` when it is plain identifiers joined by "." (FName, c.FName, dbo.t_Item), else the error.
// An empty name passes when `allowEmpty` (it cannot change what a statement does).
const std::string& QualifiedName(const std::string& name, std::string_view what, bool allowEmpty);

// `prefix` when it is empty or plain identifiers each followed by "." (b., I.), else the error.
const std::string& NamePrefix(const std::string& prefix, std::string_view what);

}  // namespace dozud
