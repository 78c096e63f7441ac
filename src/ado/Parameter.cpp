#include "ado/Parameter.h"

#include "ado/AdoError.h"
#include "ado/FieldTypes.h"
#include "automation/ChangeType.h"
#include "automation/ComError.h"

namespace ado {

using automation::Args;
using automation::Variant;

namespace {
constexpr const char* kSource = "ADODB.Parameter";
}

void Parameter::SetDirection(ParameterDirectionEnum direction) {
    if (direction < adParamUnknown || direction > adParamReturnValue)
        RaiseAdoError(adErrInvalidArgument, kSource);
    direction_ = direction;
}

void Parameter::SetSize(std::int32_t size) {
    if (size < 0) RaiseAdoError(adErrInvalidArgument, kSource);
    size_ = size;
}

Variant Parameter::BoundValue() const {
    if (value_.IsNull() || value_.IsEmpty()) return Variant::Null();
    const std::uint16_t vt = VarTypeOf(type_);
    if (vt == automation::VT_EMPTY || vt == value_.Type()) {
        if (vt == automation::VT_DECIMAL && scale_ > 0 && value_.Get<automation::Decimal>().scale > scale_)
            return Variant(value_.Get<automation::Decimal>().Rounded(scale_));
        return value_;
    }
    try {
        Variant converted = automation::ChangeType(value_, vt);
        if (vt == automation::VT_DECIMAL && scale_ > 0 && converted.Get<automation::Decimal>().scale > scale_)
            return Variant(converted.Get<automation::Decimal>().Rounded(scale_));
        return converted;
    } catch (const automation::ComError& e) {
        throw automation::ComError(adErrDataConversion, kSource,
                                   std::string(AdoErrorDescription(adErrDataConversion)) + " (parameter '" +
                                       name_ + "': " + e.Description() + ")");
    }
}

const automation::DispatchTable& Parameter::Dispatch() const {
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        using Self = Parameter;
        auto value = +[](Self& s, Args&) { return s.Value(); };
        auto setValue = +[](Self& s, Args& a) {
            s.SetValue(a[0]);
            return Variant();
        };
        t.Get<Self>(
            "Name", {}, +[](Self& s, Args&) { return Variant(s.Name()); });
        t.Put<Self>(
            "Name", {{"NewValue"}}, +[](Self& s, Args& a) {
                s.SetName(a[0].ToString());
                return Variant();
            });
        t.Get<Self>(
            "Type", {}, +[](Self& s, Args&) { return Variant(static_cast<std::int32_t>(s.Type())); });
        t.Put<Self>(
            "Type", {{"NewValue"}}, +[](Self& s, Args& a) {
                s.SetType(static_cast<DataTypeEnum>(a[0].ToInt32()));
                return Variant();
            });
        t.Get<Self>(
            "Direction", {},
            +[](Self& s, Args&) { return Variant(static_cast<std::int32_t>(s.Direction())); });
        t.Put<Self>(
            "Direction", {{"NewValue"}}, +[](Self& s, Args& a) {
                s.SetDirection(static_cast<ParameterDirectionEnum>(a[0].ToInt32()));
                return Variant();
            });
        t.Get<Self>(
            "Size", {}, +[](Self& s, Args&) { return Variant(s.Size()); });
        t.Put<Self>(
            "Size", {{"NewValue"}}, +[](Self& s, Args& a) {
                s.SetSize(a[0].ToInt32());
                return Variant();
            });
        t.Get<Self>(
            "Precision", {}, +[](Self& s, Args&) { return Variant(s.Precision()); });
        t.Put<Self>(
            "Precision", {{"NewValue"}}, +[](Self& s, Args& a) {
                s.SetPrecision(static_cast<std::uint8_t>(a[0].ToInt32()));
                return Variant();
            });
        t.Get<Self>(
            "NumericScale", {}, +[](Self& s, Args&) { return Variant(s.NumericScale()); });
        t.Put<Self>(
            "NumericScale", {{"NewValue"}}, +[](Self& s, Args& a) {
                s.SetNumericScale(static_cast<std::uint8_t>(a[0].ToInt32()));
                return Variant();
            });
        t.Get<Self>("Value", {}, value);
        t.Put<Self>("Value", {{"NewValue"}}, setValue);
        t.Get<Self>("", {}, value);
        t.Put<Self>("", {{"NewValue"}}, setValue);
        return t;
    }();
    return table;
}

}  // namespace ado
