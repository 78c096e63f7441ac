/*
 * Wraps the object a server made so each late-bound call runs inside a CallFrame. The dispatch
 * table is built once, copying each inner member's name, kind and parameters but routing its
 * handler back to Invoke. Invoke opens the frame, forwards the call to the inner object and ends
 * the frame telling it whether the call raised.
 */
#include "complus/InterceptedObject.h"

#include "complus/CallFrame.h"

namespace complus {

InterceptedObject::InterceptedObject(automation::ObjectRef inner, std::string progId,
                                     TransactionAttribute attribute,
                                     std::shared_ptr<Transaction> creatorTransaction)
    : inner_(std::move(inner)),
      progId_(std::move(progId)),
      attribute_(attribute),
      creatorTransaction_(std::move(creatorTransaction)) {}

const automation::DispatchTable& InterceptedObject::Dispatch() const {
    // call_once lets concurrent first callers build the table exactly once; later calls read it
    // without a lock.
    std::call_once(tableOnce_, [this] {
        table_ = std::make_unique<automation::DispatchTable>();
        for (const auto& member : inner_->Dispatch().Members()) {
            table_->Add(
                {member.name, member.kind, member.params,
                 [name = member.name, kind = member.kind](automation::Object& self, automation::Args& args) {
                     return static_cast<InterceptedObject&>(self).Invoke(name, kind, args);
                 }});
        }
    });
    return *table_;
}

automation::Variant InterceptedObject::Invoke(std::string_view name, automation::InvokeKind kind,
                                              automation::Args& args) {
    CallFrame frame(this, progId_, attribute_, creatorTransaction_);
    automation::Variant result;
    try {
        // On any exception the frame is ended marked as raised before the same exception is
        // rethrown, so the caller sees the original error.
        result = inner_->Invoke(name, kind, args);
    } catch (...) {
        frame.End(true);
        throw;
    }
    frame.End(false);
    return result;
}

}  // namespace complus
