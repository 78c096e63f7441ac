/*
 * Holds a list of Property objects and an optional Source function, both under one mutex. Refresh
 * calls the source and Replace swaps in the new list. Clear drops both, so Refresh raises
 * object-closed until SetSource is called again.
 */
#include "ado/Properties.h"

#include "ado/AdoError.h"
#include "ado/CollectionIndex.h"

namespace ado {

using automation::Variant;

std::int32_t Properties::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::int32_t>(items_.size());
}

automation::Ref<Property> Properties::Item(const Variant& index) const {
    std::lock_guard lock(mutex_);
    // The Ref is returned by value, copied while the lock is held. The caller's Property stays
    // valid after a later Replace.
    return items_[CollectionIndex(
        index, items_.size(), [this](std::size_t i) { return std::string_view(items_[i]->Name()); },
        "ADODB.Properties")];
}

void Properties::SetSource(Source source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
}

void Properties::Replace(std::vector<std::pair<std::string, Variant>> values) {
    // The new objects are built before the lock is taken. After the swap, `items` holds the old
    // list, which is destroyed after the lock is released.
    std::vector<automation::Ref<Property>> items;
    for (auto& [name, value] : values)
        items.push_back(std::make_shared<Property>(std::move(name), std::move(value)));
    std::lock_guard lock(mutex_);
    items_.swap(items);
}

void Properties::Refresh() {
    // The source is copied under the lock but called outside it. A slow provider read does not
    // hold the mutex, and the source may call Replace without deadlocking.
    Source source;
    {
        std::lock_guard lock(mutex_);
        source = source_;
    }
    if (!source) RaiseAdoError(adErrObjectClosed, "ADODB.Properties");
    Replace(source());
}

void Properties::Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
    source_ = nullptr;
}

const automation::DispatchTable& Properties::Dispatch() const {
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        using Self = Properties;
        t.Property("Count", &Self::Count)
            .Property("Item", "Index", &Self::Item)
            .Method("Refresh", &Self::Refresh)
            .Property("", "Index", &Self::Item);
        return t;
    }();
    return table;
}

}  // namespace ado
