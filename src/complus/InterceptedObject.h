#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "automation/Object.h"
#include "complus/ClassEntry.h"
#include "complus/Transaction.h"

namespace complus {

// What activation hands out for a class with a transaction attribute: it owns the object its
// server made and runs every late-bound call on it inside the interceptor (a CallFrame: the call's
// own object context and transaction, and the end of the transaction when the call is its root).
// Its dispatch table lists the object's members, each reached through the interceptor. The
// object's own thread-safety contract applies; each call's context belongs to the calling thread.
class InterceptedObject : public automation::Object {
public:
    // `creatorTransaction`: the transaction of the context the object was created in, or null.
    InterceptedObject(automation::ObjectRef inner, std::string progId, TransactionAttribute attribute,
                      std::shared_ptr<Transaction> creatorTransaction);

    std::string_view TypeName() const override { return inner_->TypeName(); }
    const automation::DispatchTable& Dispatch() const override;

    using Object::Invoke;
    automation::Variant Invoke(std::string_view name, automation::InvokeKind kind,
                               automation::Args& args) override;

    const std::string& ProgId() const { return progId_; }
    TransactionAttribute Attribute() const { return attribute_; }

private:
    const automation::ObjectRef inner_;
    const std::string progId_;
    const TransactionAttribute attribute_;
    const std::shared_ptr<Transaction> creatorTransaction_;
    mutable std::once_flag tableOnce_;
    mutable std::unique_ptr<automation::DispatchTable> table_;
};

}  // namespace complus
