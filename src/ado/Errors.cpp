/*
 * Keeps a connection's Error objects behind a mutex. Replace builds the new Error objects before
 * taking the lock and then swaps them in, so a reader sees either the whole old set or the whole
 * new set.
 */
#include "ado/Errors.h"

#include "ado/CollectionIndex.h"

namespace ado {

using automation::Variant;

std::int32_t Errors::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::int32_t>(items_.size());
}

// The lock is held while CollectionIndex turns the Variant into a position and the Ref is copied
// out.
automation::Ref<Error> Errors::Item(const Variant& index) const {
    std::lock_guard lock(mutex_);
    // Errors have no names: only an ordinal finds one.
    return items_[CollectionIndex(
        index, items_.size(), [](std::size_t) { return std::string_view(); }, "ADODB.Errors")];
}

void Errors::Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
}

void Errors::Replace(const std::vector<ErrorInfo>& records) {
    std::vector<automation::Ref<Error>> items;
    for (const auto& r : records) items.push_back(std::make_shared<Error>(r));
    std::lock_guard lock(mutex_);
    items_.swap(items);
}

const automation::DispatchTable& Errors::Dispatch() const {
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        using Self = Errors;
        // The unnamed entry makes Item, with its Index argument, the default member of the
        // collection.
        t.Property("Count", &Self::Count)
            .Property("Item", "Index", &Self::Item)
            .Method("Clear", &Self::Clear)
            .Property("", "Index", &Self::Item);
        return t;
    }();
    return table;
}

}  // namespace ado
