#include "ado/Error.h"

namespace ado {

using automation::Args;
using automation::Variant;

const automation::DispatchTable& Error::Dispatch() const {
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        using Self = Error;
        t.Get<Self>(
            "Number", {}, +[](Self& s, Args&) { return Variant(s.Number()); });
        t.Get<Self>(
            "Source", {}, +[](Self& s, Args&) { return Variant(s.Source()); });
        t.Get<Self>(
            "Description", {}, +[](Self& s, Args&) { return Variant(s.Description()); });
        t.Get<Self>(
            "NativeError", {}, +[](Self& s, Args&) { return Variant(s.NativeError()); });
        t.Get<Self>(
            "SQLState", {}, +[](Self& s, Args&) { return Variant(s.SQLState()); });
        t.Get<Self>(
            "HelpFile", {}, +[](Self&, Args&) { return Variant(""); });
        t.Get<Self>(
            "HelpContext", {}, +[](Self&, Args&) { return Variant(std::int32_t{0}); });
        t.Get<Self>(
            "", {}, +[](Self& s, Args&) { return Variant(s.Description()); });
        return t;
    }();
    return table;
}

}  // namespace ado
