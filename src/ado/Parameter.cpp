/*
 * Validates Parameter's direction and size, turns its value into the form a provider binds, and
 * publishes its properties. BoundValue is where type, scale and value meet: VarTypeOf picks the
 * target Variant type, ChangeType converts to it, and a decimal is then rounded to NumericScale.
 */
#include "ado/Parameter.h"

#include "ado/AdoError.h"
#include "ado/FieldTypes.h"
#include "automation/ChangeType.h"
#include "automation/ComError.h"

namespace ado {

using automation::Variant;

namespace {
constexpr const char* kSource = "ADODB.Parameter";
}

void Parameter::SetDirection(ParameterDirectionEnum direction) {
    // Only values from adParamUnknown to adParamReturnValue inclusive are accepted. A rejected
    // value raises before anything is stored.
    if (direction < adParamUnknown || direction > adParamReturnValue)
        RaiseAdoError(adErrInvalidArgument, kSource);
    direction_ = direction;
}

void Parameter::SetSize(std::int32_t size) {
    // A size of 0 is allowed. A negative size raises and leaves the old size in place.
    if (size < 0) RaiseAdoError(adErrInvalidArgument, kSource);
    size_ = size;
}

Variant Parameter::BoundValue() const {
    // Null and Empty both bind as Null before the type is looked at.
    if (value_.IsNull() || value_.IsEmpty()) return Variant::Null();
    const std::uint16_t vt = VarTypeOf(type_);
    // A value already of the target type, or a type with no Variant mapping, passes unconverted;
    // only a decimal may still be rounded. For example, NumericScale 2 with 1.2345 binds as
    // Rounded(2).
    if (vt == automation::VT_EMPTY || vt == value_.Type()) {
        if (vt == automation::VT_DECIMAL && scale_ > 0 && value_.Get<automation::Decimal>().scale > scale_)
            return Variant(value_.Get<automation::Decimal>().Rounded(scale_));
        return value_;
    }
    try {
        Variant converted = automation::ChangeType(value_, vt);
        // A NumericScale of 0 counts as unset, so the converted decimal keeps whatever scale it
        // has.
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
    // Every property is writable, and the unnamed entry makes Value the default member.
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        using Self = Parameter;
        t.Property("Name", &Self::Name, &Self::SetName)
            .Property("Type", &Self::Type, &Self::SetType)
            .Property("Direction", &Self::Direction, &Self::SetDirection)
            .Property("Size", &Self::Size, &Self::SetSize)
            .Property("Precision", &Self::Precision, &Self::SetPrecision)
            .Property("NumericScale", &Self::NumericScale, &Self::SetNumericScale)
            .Property("Value", &Self::Value, &Self::SetValue)
            .Property("", &Self::Value, &Self::SetValue);
        return t;
    }();
    return table;
}

}  // namespace ado
