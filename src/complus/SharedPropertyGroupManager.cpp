/*
 * Holds the process-wide table of shared property groups by name, which every manager object
 * reaches. CreatePropertyGroup checks both modes, then under the table's mutex either returns the
 * existing group with its own modes written back or makes a new one; Group only looks up. The
 * dispatch table copies the settled modes and the exists flag back into the by-reference
 * arguments.
 */
#include "complus/SharedPropertyGroupManager.h"

#include <mutex>
#include <unordered_map>

namespace complus {
namespace {

constexpr const char* kSource = "SharedPropertyGroupManager";

// The groups of the process.
struct Groups {
    // Guards byName only; each group's properties are guarded by that group's own lock.
    std::mutex mutex;
    std::unordered_map<std::string, automation::Ref<SharedPropertyGroup>> byName;

    static Groups& Instance() {
        // Function-local static: built on first use and shared by every manager object.
        static Groups groups;
        return groups;
    }
};

// Each mode has two legal values; an isolation mode of 2 raises "Invalid isolation mode 2
// (expected 0 or 1)".
void CheckMode(std::int32_t mode, std::int32_t first, std::int32_t second, const char* what) {
    if (mode != first && mode != second)
        throw automation::ComError(automation::E_INVALIDARG, kSource,
                                   "Invalid " + std::string(what) + " " + std::to_string(mode) +
                                       " (expected " + std::to_string(first) + " or " +
                                       std::to_string(second) + ")");
}

}  // namespace

automation::Ref<SharedPropertyGroup> SharedPropertyGroupManager::CreatePropertyGroup(
    const std::string& name, std::int32_t& isolationMode, std::int32_t& releaseMode, bool& exists) {
    // Checked before locking and lookup, so a bad mode fails even when the group already exists.
    CheckMode(isolationMode, LockSetGet, LockMethod, "isolation mode");
    CheckMode(releaseMode, Standard, Process, "release mode");
    Groups& groups = Groups::Instance();
    const std::lock_guard lock(groups.mutex);
    auto& group = groups.byName[name];
    exists = group != nullptr;
    // The requested modes are not applied to an existing group: asking for LockMethod on a group
    // made with LockSetGet returns that group with isolationMode reset to 0.
    if (exists) {
        isolationMode = group->IsolationMode();
        releaseMode = group->ReleaseMode();
    } else {
        group = std::make_shared<SharedPropertyGroup>(name, isolationMode, releaseMode);
    }
    return group;
}

automation::Ref<SharedPropertyGroup> SharedPropertyGroupManager::Group(const std::string& name) const {
    Groups& groups = Groups::Instance();
    const std::lock_guard lock(groups.mutex);
    const auto it = groups.byName.find(name);
    if (it == groups.byName.end())
        throw automation::ComError(automation::E_INVALIDARG, kSource,
                                   "There is no shared property group named \"" + name + "\"");
    return it->second;
}

const automation::DispatchTable& SharedPropertyGroupManager::Dispatch() const {
    using automation::Args;
    using automation::Variant;
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        t.Method<SharedPropertyGroupManager>(
            "CreatePropertyGroup", {{"Name"}, {"dwIsoMode", true}, {"dwRelMode", true}, {"fExists", true}},
            +[](SharedPropertyGroupManager& self, Args& a) {
                // Read as given, then overwritten below with what CreatePropertyGroup settled on.
                std::int32_t isolationMode = automation::ArgInt32(a, 1);
                std::int32_t releaseMode = automation::ArgInt32(a, 2);
                bool exists = false;
                Variant group =
                    self.CreatePropertyGroup(automation::ArgString(a, 0), isolationMode, releaseMode, exists);
                // Arguments 1 to 3 are the by-reference parameters, so these assignments are how
                // the caller sees the effective modes and the exists flag.
                a[1] = isolationMode;
                a[2] = releaseMode;
                a[3] = exists;
                return group;
            });
        t.Property("Group", "Name", &SharedPropertyGroupManager::Group);
        return t;
    }();
    return table;
}

}  // namespace complus
