#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "automation/Object.h"
#include "complus/SharedProperty.h"
#include "complus/SharedPropertyLock.h"

namespace complus {

// A named group of shared properties, made by the SharedPropertyGroupManager and kept until the
// process ends. Properties are addressed by name (compared as written) or by position (any 32-bit
// number); the two are separate sets. Every access is locked as the group's isolation mode says
// (SharedPropertyLock). Any thread.
// By name: "CreateProperty"(name, fExists by ref), "CreatePropertyByPosition"(index, fExists by
// ref), "Property"(name), "PropertyByPosition"(index).
class SharedPropertyGroup : public automation::Object {
public:
    SharedPropertyGroup(std::string name, std::int32_t isolationMode, std::int32_t releaseMode);

    const std::string& Name() const { return name_; }
    std::int32_t IsolationMode() const { return lock_->Isolation(); }
    std::int32_t ReleaseMode() const { return releaseMode_; }

    // The property of that name or position, made (with an Empty value) when there is none;
    // `exists` says whether it was there before.
    automation::Ref<SharedProperty> CreateProperty(const std::string& name, bool& exists);
    automation::Ref<SharedProperty> CreatePropertyByPosition(std::int32_t index, bool& exists);
    // The existing property; E_INVALIDARG naming the group and the name or position otherwise.
    automation::Ref<SharedProperty> Property(const std::string& name) const;
    automation::Ref<SharedProperty> PropertyByPosition(std::int32_t index) const;

    std::string_view TypeName() const override { return "SharedPropertyGroup"; }
    const automation::DispatchTable& Dispatch() const override;

private:
    template <class Map, class Key>
    automation::Ref<SharedProperty> Create(Map& map, const Key& key, bool& exists);
    [[noreturn]] void Absent(const std::string& what) const;

    const std::string name_;
    const std::int32_t releaseMode_;
    const std::shared_ptr<SharedPropertyLock> lock_;
    std::unordered_map<std::string, automation::Ref<SharedProperty>> byName_;
    std::map<std::int32_t, automation::Ref<SharedProperty>> byPosition_;
};

}  // namespace complus
