#pragma once
#include <sqlite3.h>

#include <optional>
#include <string>

#include "ado/ResultSet.h"
#include "ado/tsql/SqlType.h"
#include "automation/Variant.h"

namespace ado::sqlite {

// How values travel between automation and SQLite's storage: integers, reals, text and blobs as
// they are; booleans as 0/1; decimal and currency as exact text (the column's affinity makes a
// number of it); dates as the text "YYYY-MM-DD HH:MM:SS". Reading gives the Variant type of the
// column's ADO type: decimals rounded to the declared scale, dates parsed back, and so on.
// Conversion failures are thrown as ProviderError (SQL state 22018) naming the column.

// Binds one value; raises a provider error for a value that has no stored form (an object, an array).
// Text and bytes are bound without a copy: `value` must live until the statement has been stepped.
void BindValue(sqlite3_stmt* statement, int index, const automation::Variant& value, std::string_view source);

// The value of a result column as the Variant type of `column.Type`.
automation::Variant ReadValue(sqlite3_stmt* statement, int index, const ColumnInfo& column,
                              std::string_view source);
// The value as SQLite holds it: VT_I8, VT_R8, VT_BSTR, VT_ARRAY|VT_UI1 or Null.
automation::Variant ReadNatural(sqlite3_stmt* statement, int index);

// A value converted to the Variant type of a declared T-SQL type with SQL Server's checks: text
// longer than a char type's length, and numbers beyond a decimal's precision, fail.
automation::Variant ConvertForColumn(const automation::Variant& value, const tsql::SqlType& type,
                                     const std::string& column, std::string_view source);

// A declared type read from a column declaration: the T-SQL spelling, or SQLite's own type names
// by their affinity (INTEGER, REAL, TEXT, BLOB). Nothing for an empty or unknown declaration.
std::optional<tsql::SqlType> DeclaredType(const char* declaration);

}  // namespace ado::sqlite
