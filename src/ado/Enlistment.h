#pragma once
#include <memory>

#include "ado/ConnectionString.h"
#include "ado/SessionPool.h"
#include "complus/ResourceManager.h"

namespace ado {

// The participant of one runtime transaction and one connection string: the physical session
// that all connections of that transaction share. The session's own transaction is begun at
// first use and ended by the runtime transaction's Commit or Rollback, after which the session
// goes back to the pool and connections still holding the participant can no longer use it.
// Used by the connections of the transaction's context, one thread at a time.
class TransactionParticipant final : public complus::ResourceManager {
  public:
    explicit TransactionParticipant(SessionRef session) : session_(std::move(session)) {}

    // The session, its transaction begun; a provider error when the transaction has ended.
    Session& Use();
    // The session without beginning its transaction (to read its properties).
    Session& Peek();
    void Commit() override;
    void Rollback() noexcept override;

  private:
    [[noreturn]] static void Ended();

    SessionRef session_;
    bool begun_ = false;
};

// The session that one open connection works with: enlisted in the calling thread's runtime
// transaction when there is one (shared with that transaction's other connections of the same
// connection string), else lent by the pool. Moves with the connection; one thread at a time.
class SessionBinding {
  public:
    // Binds a session for a connection being opened on the calling thread.
    static SessionBinding Acquire(const ConnectionString& connectString);

    // The session to run a statement on (its transaction begun when enlisted).
    Session& Use();
    // The session without beginning a transaction (to read its properties).
    Session& Peek();
    bool Enlisted() const { return participant_ != nullptr; }

  private:
    SessionRef session_;
    std::shared_ptr<TransactionParticipant> participant_;
};

}  // namespace ado
