#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ado/DataTypeEnum.h"
#include "ado/ProviderError.h"
#include "automation/Variant.h"

namespace ado {

// The description of one result column as ADO's Field reports it.
struct ColumnInfo {
    std::string Name;
    DataTypeEnum Type = adEmpty;
    std::int32_t DefinedSize = 0;
    std::uint8_t Precision = 255;  // 255: not a numeric type
    std::uint8_t NumericScale = 255;
};

// One materialised result of a statement: columns and rows, the values already the Variant type
// of their column's ADO type (or Null). Immutable once a session has built it, so that recordsets
// share it.
struct ResultSet {
    std::vector<ColumnInfo> Columns;
    std::vector<automation::Variant> Values;  // row after row

    std::size_t RowCount() const { return Columns.empty() ? 0 : Values.size() / Columns.size(); }
    const automation::Variant& At(std::size_t row, std::size_t column) const {
        return Values[row * Columns.size() + column];
    }
};

// What a batch or procedure call gave: its result sets in order, the rows that its data
// statements changed (-1 when it held none) and the informational messages it raised.
struct BatchResult {
    std::vector<std::shared_ptr<const ResultSet>> Results;
    std::int64_t RecordsAffected = -1;
    std::vector<ErrorInfo> Messages;
};

}  // namespace ado
