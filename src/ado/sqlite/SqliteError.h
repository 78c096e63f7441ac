#pragma once
#include <sqlite3.h>

#include <string_view>

#include "ado/ProviderError.h"

namespace ado::sqlite {

// The source that the SQLite provider's errors carry.
inline constexpr std::string_view kErrorSource = "SQLite provider";

// The provider error for a failed SQLite call: E_FAIL, the connection's message, the extended
// result code as native error and the SQL state of its kind (23000 constraint, HYT00 lock
// time-out, 42000 statement error, ...).
ProviderError SqliteFailure(sqlite3* db, int rc, std::string_view context = {});

// Runs SQL that returns no rows (pragmas, transaction control); throws SqliteFailure.
void Exec(sqlite3* db, const char* sql);

}  // namespace ado::sqlite
