/*
 * Builds the dispatch table for Error once, on the first call, and shares it among all Error
 * objects.
 */
#include "ado/Error.h"

namespace ado {

using automation::Args;
using automation::Variant;

const automation::DispatchTable& Error::Dispatch() const {
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        using Self = Error;
        t.Property("Number", &Self::Number)
            .Property("Source", &Self::Source)
            .Property("Description", &Self::Description)
            .Property("NativeError", &Self::NativeError)
            .Property("SQLState", &Self::SQLState);
        // HelpFile and HelpContext are fixed at an empty string and 0; there is no field behind
        // them.
        t.Get<Self>(
            "HelpFile", {}, +[](Self&, Args&) { return Variant(""); });
        t.Get<Self>(
            "HelpContext", {}, +[](Self&, Args&) { return Variant(std::int32_t{0}); });
        // The unnamed entry makes Description the default property of an Error.
        t.Property("", &Self::Description);
        return t;
    }();
    return table;
}

}  // namespace ado
