#pragma once
#include <libpq-fe.h>

#include <string_view>

#include "ado/ProviderError.h"

namespace ado::postgres {

// The source that the PostgreSQL provider's errors carry.
inline constexpr std::string_view kErrorSource = "PostgreSQL provider";

// The provider error for a failed statement: E_FAIL, the server's message (with its detail), the
// SQLSTATE as SQL state and as native error the number SQL Server gives the same fault (2627
// duplicate key, 547 foreign key, 515 Null into NOT NULL, 8152 truncation, 8134 zero divisor,
// 1205 deadlock, 208 unknown table, 207 unknown column, 50000 an exception a procedure raised,
// ...; 0 where there is none). Passwords that the message quotes (a detail may quote a stored
// connection string) are masked.
ProviderError PostgresFailure(const PGresult* result, const PGconn* connection);
// The same for a failure without a result (a lost connection, a failed connect); `context` says
// what was being done; passwords in it and in the server's message are masked.
ProviderError PostgresFailure(const PGconn* connection, std::string_view context);

// The native error that SQL Server reports for the fault a SQLSTATE names.
int NativeErrorOf(std::string_view sqlState);

}  // namespace ado::postgres
