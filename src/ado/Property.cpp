#include "ado/Property.h"

namespace ado {

using automation::Args;
using automation::Variant;

DataTypeEnum Property::Type() const {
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
        t.Get<Self>(
            "Name", {}, +[](Self& s, Args&) { return Variant(s.Name()); });
        t.Get<Self>(
            "Value", {}, +[](Self& s, Args&) { return s.Value(); });
        t.Get<Self>(
            "Type", {}, +[](Self& s, Args&) { return Variant(static_cast<std::int32_t>(s.Type())); });
        // Attributes: adPropRead (0x200); the provider's properties are read-only.
        t.Get<Self>(
            "Attributes", {}, +[](Self&, Args&) { return Variant(std::int32_t{0x200}); });
        t.Get<Self>(
            "", {}, +[](Self& s, Args&) { return s.Value(); });
        return t;
    }();
    return table;
}

}  // namespace ado
