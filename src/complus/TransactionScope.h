#pragma once
#include "complus/CallFrame.h"
#include "complus/ObjectContext.h"
#include "complus/Transaction.h"

namespace complus {

// Runs code as the root call of a new transaction on the current thread, without a registered
// class: for tests of code that enlists in transactions, and for tools.
//
//   {
//       complus::TransactionScope scope;          // a new transaction begins
//       ... open connections: they enlist in complus::CurrentTransaction() ...
//       scope.SetComplete();                      // or SetAbort()
//   }                                             // commits (SetComplete) or rolls back (SetAbort)
//
// While the scope lives, GetObjectContext() is its context and CurrentTransaction() its
// transaction, and objects made with Context().CreateInstance(...) share the transaction. The
// scope ends the transaction as an intercepted root call does (see ObjectContext): it commits when
// the standing vote is consistent (no vote counts as consistent) and rolls back otherwise, and it
// rolls back when it is left by an exception before any vote was cast. End() ends it early and
// raises a commit error; the destructor raises it too unless an exception is already propagating,
// in which case the error is dropped (the failed commit has rolled back what it could).
// Make, use and destroy a scope on one thread; scopes nest innermost first.
class TransactionScope {
public:
    TransactionScope();
    ~TransactionScope() noexcept(false);
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    ObjectContext& Context() { return frame_.Context(); }
    Transaction& GetTransaction() { return *frame_.Context().GetTransaction(); }
    void SetComplete() { frame_.Context().SetComplete(); }
    void SetAbort() { frame_.Context().SetAbort(); }

    // Ends the transaction now, by the standing vote; commit errors propagate. Further calls do
    // nothing.
    void End();

private:
    int uncaught_;
    CallFrame frame_;
};

}  // namespace complus
