#pragma once
#include <libpq-fe.h>

#include <optional>
#include <string>
#include <string_view>

#include "ado/ResultSet.h"
#include "ado/tsql/SqlType.h"
#include "automation/Variant.h"

namespace ado::postgres {

// How values travel between automation and PostgreSQL. Everything goes as text, in the forms
// that PostgreSQL reads whatever type the statement gives the parameter: integers and exact
// numbers in the invariant form, booleans as 1 and 0 (the `bit` domain is a smallint), dates as
// "YYYY-MM-DD HH:MM:SS.fff", byte arrays as bytea's hex form "\x...". Results are read back as
// the Variant type of their column's ADO type.

// The text form of a parameter value; nothing for Empty and Null. A value that has no stored
// form (an object, an array of variants) is a provider error (SQL state 07006).
std::optional<std::string> ParameterText(const automation::Variant& value, int index);

// The T-SQL type that a result column of PostgreSQL type `oid` with modifier `typmod` has
// (int4 is int, numeric(p,s) decimal(p,s), varchar(n) varchar(n), timestamp datetime, bytea
// varbinary(max), bool bit, ...); nothing for types outside the subset (their text is read).
std::optional<tsql::SqlType> TypeOfOid(unsigned oid, int typmod);

// The value of field `column` of row `row` as the Variant type of `info.Type`; Null for SQL Null.
automation::Variant ReadValue(const PGresult* result, int row, int column, const ColumnInfo& info);

}  // namespace ado::postgres
