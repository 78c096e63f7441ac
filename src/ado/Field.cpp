#include "ado/Field.h"

namespace ado {

using automation::Args;
using automation::Variant;

namespace {
constexpr const char* kSource = "ADODB.Field";
}

const ColumnInfo& Field::Column() const {
    cursor_->CheckOpen(kSource);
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
        auto value = +[](Self& s, Args&) { return s.Value(); };
        t.Get<Self>(
            "Name", {}, +[](Self& s, Args&) { return Variant(s.Name()); });
        t.Get<Self>(
            "Type", {}, +[](Self& s, Args&) { return Variant(static_cast<std::int32_t>(s.Type())); });
        t.Get<Self>(
            "DefinedSize", {}, +[](Self& s, Args&) { return Variant(s.DefinedSize()); });
        t.Get<Self>(
            "Precision", {}, +[](Self& s, Args&) { return Variant(s.Precision()); });
        t.Get<Self>(
            "NumericScale", {}, +[](Self& s, Args&) { return Variant(s.NumericScale()); });
        t.Get<Self>(
            "ActualSize", {}, +[](Self& s, Args&) { return Variant(s.ActualSize()); });
        t.Get<Self>("Value", {}, value);
        t.Get<Self>("OriginalValue", {}, value);
        t.Get<Self>("UnderlyingValue", {}, value);
        t.Get<Self>("", {}, value);
        return t;
    }();
    return table;
}

}  // namespace ado
