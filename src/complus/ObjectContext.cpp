/*
 * Implements a call context's out-of-line parts: creating objects that inherit the call's
 * transaction, and the list of resources kept until the call ends.
 */
#include "complus/ObjectContext.h"

#include <algorithm>

#include "complus/Activation.h"

namespace complus {

ObjectContext::ObjectContext(const void* object, std::string progId, std::shared_ptr<Transaction> transaction,
                             bool root)
    : object_(object), progId_(std::move(progId)), transaction_(std::move(transaction)), root_(root) {}

automation::ObjectRef ObjectContext::CreateInstance(std::string_view progId) const {
    // Passes this call's transaction, possibly null, as the creator transaction.
    return detail::Activate(progId, transaction_);
}

void ObjectContext::KeepUntilCallEnds(const void* key, std::shared_ptr<void> resource) {
    kept_.emplace_back(key, std::move(resource));
}

bool ObjectContext::Keeps(const void* key) const {
    // A linear search; nothing stops the same key from being kept twice.
    return std::any_of(kept_.begin(), kept_.end(), [key](const auto& k) { return k.first == key; });
}

}  // namespace complus
