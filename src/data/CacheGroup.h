#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "automation/Variant.h"

namespace complus {
class SharedPropertyGroup;
}

namespace dozud {

class CParse;

// Serialises the loading of one process-wide cache: the first request loads while the others
// wait, and requests after a finished load read without waiting. A load that fails (answers false
// or raises) leaves the cache to be loaded by the next request. One gate per cache group name,
// kept until the process ends; any thread.
class LoadGate {
  public:
    // The gate of a cache group.
    static LoadGate& For(const std::string& groupName);

    // Runs `load` unless a load has finished already; answers whether the cache is loaded.
    template <class Load>
    bool LoadOnce(Load&& load) {
        if (loaded_.load(std::memory_order_acquire)) return true;
        const std::lock_guard lock(mutex_);
        if (loaded_.load(std::memory_order_relaxed)) return true;
        const bool done = load();
        if (done) loaded_.store(true, std::memory_order_release);
        return done;
    }

  private:
    std::mutex mutex_;
    std::atomic<bool> loaded_{false};
};

// One cache of the data source: the shared property group that holds it (locked per property
// access, kept for the life of the process), opened through the Shared Property Manager, and the
// gate of its load.
struct CacheGroup {
    automation::Ref<complus::SharedPropertyGroup> group;
    LoadGate& gate;
};

// The name of a cache group: the descriptor's "DBMS Name" and "DBMS Version" and the cache's
// suffix, joined without separators.
std::string CacheGroupName(const CParse& descriptor, std::string_view suffix);

// Creates or opens the group of that name. Raises the Shared Property Manager's errors.
CacheGroup OpenCacheGroup(const std::string& name);

}  // namespace dozud
