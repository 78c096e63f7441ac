#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/Object.h"
#include "complus/SharedPropertyGroup.h"
#include "complus/SharedPropertyLock.h"

namespace complus {

inline constexpr std::string_view kSharedPropertyGroupManagerProgId = "MTxSpm.SharedPropertyGroupManager.1";

// The Shared Property Manager: the process's named groups of shared properties, which every
// thread of the process sees and which live until the process ends. Every manager object refers
// to the same groups; it is made by ProgID "MTxSpm.SharedPropertyGroupManager.1" (plain creation
// or CreateInstance; it is not intercepted). Any thread.
// By name: "CreatePropertyGroup"(name, isolationMode by ref, releaseMode by ref, fExists by ref),
// "Group"(name).
class SharedPropertyGroupManager : public automation::Object {
public:
    // The group of that name (compared as written), made with the given modes when there is none.
    // When it exists already, `exists` is set and the two modes are set to the group's own.
    // Raises E_INVALIDARG for a mode other than LockSetGet/LockMethod and Standard/Process.
    automation::Ref<SharedPropertyGroup> CreatePropertyGroup(const std::string& name,
                                                             std::int32_t& isolationMode,
                                                             std::int32_t& releaseMode, bool& exists);
    // The existing group; E_INVALIDARG naming it otherwise.
    automation::Ref<SharedPropertyGroup> Group(const std::string& name) const;

    std::string_view TypeName() const override { return "SharedPropertyGroupManager"; }
    const automation::DispatchTable& Dispatch() const override;
};

}  // namespace complus
