#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

namespace complus {

// Isolation modes of a shared property group.
inline constexpr std::int32_t LockSetGet = 0;  // each single read or write of a property is locked
inline constexpr std::int32_t LockMethod = 1;  // the group stays locked until the current call ends

// Release modes of a shared property group. Groups of either mode live until the process ends.
inline constexpr std::int32_t Standard = 0;
inline constexpr std::int32_t Process = 1;

// The lock of one shared property group, shared by the group and its properties. Under LockMethod
// an access made inside an intercepted call takes the lock once and keeps it in the call's object
// context until the call ends, so that a read-modify-write within one call is not interleaved with
// other threads; an access outside every call, and every access under LockSetGet, holds the lock
// for that access only. Recursive: a thread that holds it may take it again. Any thread.
class SharedPropertyLock : public std::enable_shared_from_this<SharedPropertyLock> {
public:
    explicit SharedPropertyLock(std::int32_t isolation) : isolation_(isolation) {}

    std::int32_t Isolation() const { return isolation_; }

    // Locks for one access. The returned guard is empty when the current call keeps the lock.
    std::unique_lock<std::recursive_mutex> Access();

private:
    struct Kept;

    const std::int32_t isolation_;
    std::recursive_mutex mutex_;
};

}  // namespace complus
