/*
 * Keeps a per-thread stack of the object contexts of running calls and drives each call's
 * transaction from start to end. A CallFrame picks its transaction in Open and pushes its own
 * context when constructed. End removes that context, drops what it kept, and then dooms, commits
 * or rolls back the transaction. GetObjectContext and CurrentTransaction read the innermost entry
 * of the same stack.
 */
#include "complus/CallFrame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "complus/Status.h"

namespace complus {
namespace {

// The contexts of the calls running on this thread, innermost last. The frames own them.
thread_local std::vector<ObjectContext*> contexts;

std::shared_ptr<Transaction> Joinable(std::shared_ptr<Transaction> transaction, const std::string& progId) {
    // A null transaction passes through, so joining nothing is never an error.
    if (transaction && (transaction->Doomed() || transaction->Ended()))
        throw automation::ComError(CONTEXT_E_ABORTING, "complus.ObjectContext",
                                   "Cannot call \"" + progId + "\": its transaction " +
                                       std::to_string(transaction->Id()) + " has aborted or ended");
    return transaction;
}

}  // namespace

ObjectContext* GetObjectContext() {
    return contexts.empty() ? nullptr : contexts.back();
}

Transaction* CurrentTransaction() {
    const ObjectContext* context = GetObjectContext();
    return context != nullptr ? context->GetTransaction() : nullptr;
}

ObjectContext CallFrame::Open(const void* object, std::string progId, TransactionAttribute attribute,
                              std::shared_ptr<Transaction> creatorTransaction) {
    // Searching from the innermost frame, a re-entrant call on the same object joins that call's
    // transaction and is never its root, whatever the attribute.
    for (auto it = contexts.rbegin(); it != contexts.rend(); ++it) {
        if ((*it)->object_ == object) {
            auto joined = Joinable((*it)->transaction_, progId);
            return ObjectContext(object, std::move(progId), std::move(joined), false);
        }
    }
    std::shared_ptr<Transaction> transaction;
    bool root = false;
    switch (attribute) {
        case TransactionAttribute::None:
        case TransactionAttribute::NotSupported:
            break;
        case TransactionAttribute::Supported:
            transaction = Joinable(std::move(creatorTransaction), progId);
            break;
        case TransactionAttribute::Required:
            // Required begins a transaction, and becomes its root, only when the creator had none.
            root = creatorTransaction == nullptr;
            transaction = root ? Transaction::Begin() : Joinable(std::move(creatorTransaction), progId);
            break;
        case TransactionAttribute::RequiresNew:
            root = true;
            transaction = Transaction::Begin();
            break;
    }
    return ObjectContext(object, std::move(progId), std::move(transaction), root);
}

CallFrame::CallFrame(const void* object, std::string progId, TransactionAttribute attribute,
                     std::shared_ptr<Transaction> creatorTransaction)
    : context_(Open(object, std::move(progId), attribute, std::move(creatorTransaction))) {
    // The pushed address stays valid for the frame's life because a CallFrame can be neither
    // copied nor moved.
    contexts.push_back(&context_);
}

CallFrame::~CallFrame() {
    if (ended_) return;
    try {
        End(true);
    } catch (...) {
        // Only a commit can fail here, and a failed commit has rolled back what it could.
    }
}

void CallFrame::End(bool failed) {
    if (ended_) return;
    ended_ = true;
    // The frame may sit anywhere in the stack, not only on top, so it is found and erased rather
    // than popped.
    const auto self = std::find(contexts.begin(), contexts.end(), &context_);
    if (self == contexts.end()) {
        // The context is current on another thread, which would keep a dangling reference to it.
        std::fputs("complus: an object context was ended on a thread other than its own\n", stderr);
        std::abort();
    }
    contexts.erase(self);
    while (!context_.kept_.empty()) context_.kept_.pop_back();

    Transaction* transaction = context_.GetTransaction();
    if (transaction == nullptr) return;
    // A joining call only votes: an inconsistent one dooms the shared transaction, and the root
    // decides later.
    if (!context_.root_) {
        if (!context_.consistent_) transaction->Doom();
        return;
    }
    // A failure with no vote rolls back even when the context is consistent, e.g. failed=true with
    // vote None. Once a vote is cast, consistency alone decides.
    const bool unvouchedFailure = failed && context_.vote_ == Vote::None;
    if (context_.consistent_ && !unvouchedFailure)
        transaction->Commit();
    else
        transaction->Rollback();
}

}  // namespace complus
