/*
 * Binds connections to sessions. When the calling thread has no live runtime transaction,
 * SessionBinding::Acquire takes a session straight from the pool. Otherwise it shares one
 * TransactionParticipant per connection-string key among that transaction's connections. The
 * participant begins the session's transaction on first Use. It drops its session on Commit or
 * Rollback, so any later Use or Peek raises the ended error.
 */
#include "ado/Enlistment.h"

#include "ado/ProviderError.h"
#include "automation/ComError.h"
#include "complus/Transaction.h"

namespace ado {

void TransactionParticipant::Ended() {
    throw ProviderError(
        ErrorInfo{automation::E_FAIL, "ADODB.Connection",
                  "The transaction that this connection was enlisted in has ended; open a new "
                  "connection.",
                  0, "25000"});
}

Session& TransactionParticipant::Peek() {
    if (!session_) Ended();
    return *session_;
}

Session& TransactionParticipant::Use() {
    if (!session_) Ended();
    if (!begun_) {
        session_->Begin();
        begun_ = true;
    }
    return *session_;
}

void TransactionParticipant::Commit() {
    // Moving the session out first releases it whatever happens below. The participant then counts
    // as ended even when the commit fails.
    SessionRef session = std::move(session_);
    // A participant that was never used has no transaction to end, so its session is just
    // released.
    if (!session || !begun_) return;
    try {
        session->Commit();
    } catch (const ProviderError& e) {
        // A failed commit is rolled back, and then the first provider record is raised as a
        // ComError with E_FAIL.
        session->Rollback();
        const ErrorInfo& first = e.Records().front();
        throw automation::ComError(automation::E_FAIL, first.Source, first.Description);
    }
}

void TransactionParticipant::Rollback() noexcept {
    SessionRef session = std::move(session_);
    if (session && begun_) session->Rollback();
}

SessionBinding SessionBinding::Acquire(const ConnectionString& connectString) {
    SessionBinding binding;
    complus::Transaction* transaction = complus::CurrentTransaction();
    // A transaction that has already ended is treated the same as no transaction, and the session
    // comes from the pool.
    if (!transaction || transaction->Ended()) {
        binding.session_ = SessionPool::Instance().Acquire(connectString);
        return binding;
    }
    // Participants are looked up by the canonical Key, so texts that name the same pairs in
    // another order or case share one session.
    std::shared_ptr<complus::ResourceManager> found = transaction->Find(connectString.Key());
    if (!found) {
        found = transaction->Enlist(connectString.Key(), std::make_shared<TransactionParticipant>(
                                                             SessionPool::Instance().Acquire(connectString)));
    }
    // A resource manager of another kind registered under the same key fails this cast and raises
    // below.
    binding.participant_ = std::dynamic_pointer_cast<TransactionParticipant>(found);
    if (!binding.participant_) {
        throw ProviderError(
            ErrorInfo{automation::E_FAIL, "ADODB.Connection",
                      "The transaction holds a participant under this connection string that is not "
                      "a data session: " +
                          connectString.Key(),
                      0, "25000"});
    }
    return binding;
}

Session& SessionBinding::Use() {
    return participant_ ? participant_->Use() : *session_;
}

Session& SessionBinding::Peek() {
    return participant_ ? participant_->Peek() : *session_;
}

}  // namespace ado
