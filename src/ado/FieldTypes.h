#pragma once
#include <cstdint>
#include <string>

#include "ado/DataTypeEnum.h"
#include "ado/ResultSet.h"
#include "ado/tsql/SqlType.h"

namespace ado {

// The column description that a declared T-SQL type gives: `Int` is adInteger, `Varchar(n)`
// adVarChar with defined size n, `Decimal(p,s)` adNumeric with precision p and scale s, ...
ColumnInfo ColumnOf(std::string name, const tsql::SqlType& type);

// The description of a column without a declared type, from the kind of values it holds.
ColumnInfo IntegerColumn(std::string name, bool fitsInt32);
ColumnInfo DoubleColumn(std::string name);
ColumnInfo TextColumn(std::string name, std::int32_t longest);
ColumnInfo BinaryColumn(std::string name);

// The Variant type that a value of an ADO data type comes back as (VT_EMPTY: as it stands).
std::uint16_t VarTypeOf(DataTypeEnum type);

}  // namespace ado
