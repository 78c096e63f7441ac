#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/Variant.h"
#include "complus/Transaction.h"

namespace complus {

// The vote that an object casts on the outcome of its transaction, with the done and consistent
// bits it sets: SetComplete (done, consistent), SetAbort (done, not consistent), EnableCommit (not
// done, consistent), DisableCommit (not done, not consistent). None: nothing was cast yet in the
// call, which leaves the bits at not done, consistent.
enum class Vote { None, SetComplete, SetAbort, EnableCommit, DisableCommit };

// The object context of one intercepted call: the transaction the call runs in, the vote it casts,
// and what it keeps until it ends. Made by the interceptor when a call begins and current on the
// calling thread (GetObjectContext) until it ends; only that thread may use it.
//
// How votes decide: when the root call of a transaction ends, normally or by an exception, the
// transaction commits when the call's consistent bit is set and rolls back otherwise; a root call
// that ends by an exception without having cast any vote rolls back. A call that joined a
// transaction and ends with its consistent bit cleared dooms that transaction: it will roll back,
// and a root that then votes to commit receives CONTEXT_E_ABORTED.
class ObjectContext {
public:
    ObjectContext(const ObjectContext&) = delete;
    ObjectContext& operator=(const ObjectContext&) = delete;

    void SetComplete() { Cast(Vote::SetComplete, true, true); }
    void SetAbort() { Cast(Vote::SetAbort, true, false); }
    void EnableCommit() { Cast(Vote::EnableCommit, false, true); }
    void DisableCommit() { Cast(Vote::DisableCommit, false, false); }

    Vote StandingVote() const { return vote_; }
    bool IsDone() const { return done_; }
    bool IsConsistent() const { return consistent_; }

    bool IsInTransaction() const { return transaction_ != nullptr; }
    // The call's transaction, or null.
    Transaction* GetTransaction() const { return transaction_.get(); }
    // True when this call began its transaction and ends it.
    bool IsRoot() const { return root_; }
    // The ProgID of the object the call was made on (empty for a TransactionScope).
    const std::string& ProgId() const { return progId_; }

    // Creates an object of the class registered under `progId` inside this context: the new
    // object's calls join this call's transaction when its class requires or supports one.
    // Errors as complus::CreateObject.
    automation::ObjectRef CreateInstance(std::string_view progId) const;

    // Keeps `resource` until the call ends (released in reverse order, before the transaction
    // ends); `key` identifies it for Keeps. The Shared Property Manager keeps group locks here.
    void KeepUntilCallEnds(const void* key, std::shared_ptr<void> resource);
    bool Keeps(const void* key) const;

private:
    friend class CallFrame;
    ObjectContext(const void* object, std::string progId, std::shared_ptr<Transaction> transaction,
                  bool root);

    void Cast(Vote vote, bool done, bool consistent) {
        vote_ = vote;
        done_ = done;
        consistent_ = consistent;
    }

    const void* object_;  // identity of the called object, for calls that re-enter it
    std::string progId_;
    std::shared_ptr<Transaction> transaction_;
    bool root_;
    Vote vote_ = Vote::None;
    bool done_ = false;
    bool consistent_ = true;
    std::vector<std::pair<const void*, std::shared_ptr<void>>> kept_;
};

// The context of the call running on this thread, or null outside every intercepted call.
ObjectContext* GetObjectContext();

}  // namespace complus
