#include "complus/SharedPropertyLock.h"

#include "complus/ObjectContext.h"

namespace complus {

// The lock as a call keeps it: the group's lock object stays alive while it is held.
struct SharedPropertyLock::Kept {
    explicit Kept(std::shared_ptr<SharedPropertyLock> owner) : lock(std::move(owner)), guard(lock->mutex_) {}
    std::shared_ptr<SharedPropertyLock> lock;
    std::unique_lock<std::recursive_mutex> guard;
};

std::unique_lock<std::recursive_mutex> SharedPropertyLock::Access() {
    if (isolation_ == LockMethod) {
        if (ObjectContext* context = GetObjectContext()) {
            if (!context->Keeps(this))
                context->KeepUntilCallEnds(this, std::make_shared<Kept>(shared_from_this()));
            return {};
        }
    }
    return std::unique_lock(mutex_);
}

}  // namespace complus
