/*
 * Exposes one column of a recordset's cursor. The metadata getters go through Column, which
 * requires the cursor to be open. Value additionally requires a current row.
 */
#include "ado/Field.h"

namespace ado {

using automation::Variant;

namespace {
constexpr const char* kSource = "ADODB.Field";
}

const ColumnInfo& Field::Column() const {
    cursor_->CheckOpen(kSource);
    // column_ indexes the Columns of the cursor's current result.
    return cursor_->result->Columns[column_];
}

const std::string& Field::Name() const {
    return Column().Name;
}
DataTypeEnum Field::Type() const {
    return Column().Type;
}
std::int32_t Field::DefinedSize() const {
    return Column().DefinedSize;
}
std::uint8_t Field::Precision() const {
    return Column().Precision;
}
std::uint8_t Field::NumericScale() const {
    return Column().NumericScale;
}

const Variant& Field::Value() const {
    cursor_->CheckCurrent(kSource);
    return cursor_->Value(column_);
}

// ActualSize is 0 for Null and the byte count for strings and byte arrays; any other type reports
// the column's DefinedSize. For example, the string "abc" gives 3.
std::int32_t Field::ActualSize() const {
    const Variant& v = Value();
    if (v.IsNull()) return 0;
    if (v.IsString()) return static_cast<std::int32_t>(v.Get<std::string>().size());
    if (v.Holds<automation::ByteArray>())
        return static_cast<std::int32_t>(v.Get<automation::ByteArray>().bytes.size());
    return Column().DefinedSize;
}

const automation::DispatchTable& Field::Dispatch() const {
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        using Self = Field;
        // OriginalValue and UnderlyingValue return the same value as Value, and the unnamed entry
        // makes Value the default property.
        t.Property("Name", &Self::Name)
            .Property("Type", &Self::Type)
            .Property("DefinedSize", &Self::DefinedSize)
            .Property("Precision", &Self::Precision)
            .Property("NumericScale", &Self::NumericScale)
            .Property("ActualSize", &Self::ActualSize)
            .Property("Value", &Self::Value)
            .Property("OriginalValue", &Self::Value)
            .Property("UnderlyingValue", &Self::Value)
            .Property("", &Self::Value);
        return t;
    }();
    return table;
}

}  // namespace ado
