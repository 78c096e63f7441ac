/*
 * Opens the process-wide cache groups of the data source and hands out the per-name gates that
 * serialise their first load. Group and gate are looked up by the same name, so a group always
 * comes paired with one gate.
 */
#include "data/CacheGroup.h"

#include <map>
#include <memory>

#include "automation/ComError.h"
#include "complus/Activation.h"
#include "complus/SharedPropertyGroupManager.h"
#include "data/CDataSource.h"
#include "frame/CParse.h"

namespace dozud {

LoadGate& LoadGate::For(const std::string& groupName) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<LoadGate>> gates;
    const std::lock_guard lock(mutex);
    // The gate lives on the heap and gates are never erased, so the returned reference stays valid
    // until the process ends.
    auto& gate = gates[groupName];
    if (!gate) gate = std::make_unique<LoadGate>();
    return *gate;
}

std::string CacheGroupName(const CParse& descriptor, std::string_view suffix) {
    return descriptor.ConDBMSName() + descriptor.ConDBMSVersion() + std::string(suffix);
}

CacheGroup OpenCacheGroup(const std::string& name) {
    const auto manager = std::dynamic_pointer_cast<complus::SharedPropertyGroupManager>(
        complus::CreateObject(complus::kSharedPropertyGroupManagerProgId));
    if (!manager) {
        throw automation::ComError(automation::E_NOINTERFACE, std::string(kDataSourceSource),
                                   std::string(complus::kSharedPropertyGroupManagerProgId) +
                                       " did not make a shared property group manager");
    }
    // Property-level locking and process lifetime, as the header describes the group; whether the
    // group existed before is not read.
    std::int32_t isolation = complus::LockSetGet;
    std::int32_t release = complus::Process;
    bool exists = false;
    return {manager->CreatePropertyGroup(name, isolation, release, exists), LoadGate::For(name)};
}

}  // namespace dozud
