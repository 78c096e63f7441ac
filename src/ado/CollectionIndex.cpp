/*
 * Resolves an ADO collection's Item key to a position: a text is matched by name without regard to
 * case, and any other value is taken as an ordinal in [0, count).
 */
#include "ado/CollectionIndex.h"

#include "ado/AdoError.h"
#include "automation/ChangeType.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"

namespace ado {

std::size_t CollectionIndex(const automation::Variant& key, std::size_t count,
                            const std::function<std::string_view(std::size_t)>& nameAt,
                            std::string_view source) {
    if (key.IsString()) {
        const std::string& name = key.Get<std::string>();
        for (std::size_t i = 0; i < count; ++i)
            if (automation::EqualsNoCase(nameAt(i), name)) return i;
        RaiseAdoError(adErrItemNotFound, source);
    }
    std::int32_t ordinal = -1;
    try {
        // A key that does not convert to Int32 raises item-not-found rather than the conversion's
        // own error. Example: with count 3, key 2 gives 2, while -1 and 3 both raise 3265.
        ordinal = key.ToInt32();
    } catch (const automation::ComError&) {
        RaiseAdoError(adErrItemNotFound, source);
    }
    if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= count) RaiseAdoError(adErrItemNotFound, source);
    return static_cast<std::size_t>(ordinal);
}

}  // namespace ado
