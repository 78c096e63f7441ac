#pragma once
#include <memory>
#include <string>

#include "complus/ClassEntry.h"
#include "complus/ObjectContext.h"
#include "complus/Transaction.h"

namespace complus {

// One intercepted call, from its start to its end: chooses the call's transaction from the class's
// attribute, makes the call's ObjectContext current on the thread, and when the call ends takes it
// off again and, for the root of a transaction, commits or rolls back by the vote that stands.
//
// The transaction of a call: an object called again while a call on it is running on the thread
// stays in that call's transaction. Otherwise NotSupported runs without one; Supported joins the
// transaction of the context that created the object, if any; Required joins it or, when the
// object was created outside every transaction, begins one; RequiresNew always begins one. A
// call that would join a doomed or ended transaction raises CONTEXT_E_ABORTING.
//
// Lives on the stack of the calling thread and ends on it, normally innermost first (a frame
// ended out of order is taken out of the middle of the thread's contexts).
class CallFrame {
public:
    // `object` identifies the called object; `creatorTransaction` is the transaction of the
    // context the object was created in (null for plain creation).
    CallFrame(const void* object, std::string progId, TransactionAttribute attribute,
              std::shared_ptr<Transaction> creatorTransaction);
    // A frame that was not ended ends as a failed call; a commit error is then lost.
    ~CallFrame();
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;

    ObjectContext& Context() { return context_; }
    bool Ended() const { return ended_; }

    // Ends the call; `failed` says it ended by an exception. Commit errors propagate.
    void End(bool failed);

private:
    static ObjectContext Open(const void* object, std::string progId, TransactionAttribute attribute,
                              std::shared_ptr<Transaction> creatorTransaction);

    ObjectContext context_;
    bool ended_ = false;
};

}  // namespace complus
