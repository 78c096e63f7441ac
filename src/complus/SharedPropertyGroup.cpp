/*
 * Keeps a group's properties in two independent maps, one by name and one by 32-bit position, both
 * guarded by the lock the group shares with its properties. Create inserts on first use and
 * reports whether the entry was already there; Property and PropertyByPosition only look up and
 * raise E_INVALIDARG when absent. The dispatch table sends the exists flag back through the
 * by-reference second argument.
 */
#include "complus/SharedPropertyGroup.h"

namespace complus {

SharedPropertyGroup::SharedPropertyGroup(std::string name, std::int32_t isolationMode,
                                         std::int32_t releaseMode)
    : name_(std::move(name)),
      releaseMode_(releaseMode),
      lock_(std::make_shared<SharedPropertyLock>(isolationMode)) {}

template <class Map, class Key>
automation::Ref<SharedProperty> SharedPropertyGroup::Create(Map& map, const Key& key, bool& exists) {
    // Lookup and insert happen under one hold of the lock, so two threads creating the same key
    // get one property, and the later one sees exists true.
    const auto guard = lock_->Access();
    // operator[] leaves a null entry for a new key, which is how a missing property is told apart
    // from an existing one.
    auto& property = map[key];
    exists = property != nullptr;
    if (!exists) property = std::make_shared<SharedProperty>(lock_);
    return property;
}

automation::Ref<SharedProperty> SharedPropertyGroup::CreateProperty(const std::string& name, bool& exists) {
    return Create(byName_, name, exists);
}

automation::Ref<SharedProperty> SharedPropertyGroup::CreatePropertyByPosition(std::int32_t index,
                                                                              bool& exists) {
    // Position 5 and name "5" are different keys; the two maps never consult each other.
    return Create(byPosition_, index, exists);
}

void SharedPropertyGroup::Absent(const std::string& what) const {
    throw automation::ComError(automation::E_INVALIDARG, "SharedPropertyGroup",
                               "The shared property group \"" + name_ + "\" has no property " + what);
}

automation::Ref<SharedProperty> SharedPropertyGroup::Property(const std::string& name) const {
    const auto guard = lock_->Access();
    const auto it = byName_.find(name);
    // Absent never returns, so the dereference below runs only on a hit; group "G" without "x"
    // raises "The shared property group "G" has no property named "x"".
    if (it == byName_.end()) Absent("named \"" + name + "\"");
    return it->second;
}

automation::Ref<SharedProperty> SharedPropertyGroup::PropertyByPosition(std::int32_t index) const {
    const auto guard = lock_->Access();
    const auto it = byPosition_.find(index);
    // For example, a missing position 7 reports "... has no property at position 7".
    if (it == byPosition_.end()) Absent("at position " + std::to_string(index));
    return it->second;
}

const automation::DispatchTable& SharedPropertyGroup::Dispatch() const {
    using automation::Args;
    using automation::Variant;
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        t.Method<SharedPropertyGroup>(
            "CreatePropertyByPosition", {{"Index"}, {"fExists", true}},
            +[](SharedPropertyGroup& self, Args& a) {
                bool exists = false;
                Variant property = self.CreatePropertyByPosition(automation::ArgInt32(a, 0), exists);
                // fExists is the by-reference second parameter; writing a[1] is how the flag
                // reaches the caller.
                a[1] = exists;
                return property;
            });
        t.Property("PropertyByPosition", "Index", &SharedPropertyGroup::PropertyByPosition);
        t.Method<SharedPropertyGroup>(
            "CreateProperty", {{"Name"}, {"fExists", true}}, +[](SharedPropertyGroup& self, Args& a) {
                bool exists = false;
                Variant property = self.CreateProperty(automation::ArgString(a, 0), exists);
                a[1] = exists;
                return property;
            });
        t.Property("Property", "Name", &SharedPropertyGroup::Property);
        return t;
    }();
    return table;
}

}  // namespace complus
