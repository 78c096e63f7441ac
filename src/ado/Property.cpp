/*
 * Maps the Variant type of a provider property's value to an ADO data type. It publishes Name,
 * Value, Type and a fixed Attributes through the dispatch table, with Value as the default member.
 */
#include "ado/Property.h"

namespace ado {

using automation::Args;
using automation::Variant;

DataTypeEnum Property::Type() const {
    // Only six Variant types map to a specific ADO type; any other, such as a date, reports
    // adVariant.
    switch (value_.Type()) {
        case automation::VT_I2:
            return adSmallInt;
        case automation::VT_I4:
            return adInteger;
        case automation::VT_I8:
            return adBigInt;
        case automation::VT_BOOL:
            return adBoolean;
        case automation::VT_BSTR:
            return adBSTR;
        case automation::VT_R8:
            return adDouble;
        default:
            return adVariant;
    }
}

const automation::DispatchTable& Property::Dispatch() const {
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        using Self = Property;
        // No setters are registered, so a script can only read these.
        t.Property("Name", &Self::Name).Property("Value", &Self::Value).Property("Type", &Self::Type);
        // Attributes: adPropRead (0x200); the provider's properties are read-only.
        t.Get<Self>(
            "Attributes", {}, +[](Self&, Args&) { return Variant(std::int32_t{0x200}); });
        t.Property("", &Self::Value);
        return t;
    }();
    return table;
}

}  // namespace ado
