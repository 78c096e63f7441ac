/*
 * Tracks a transaction's participants two ways: byKey_ to find them and refuse duplicates by key,
 * order_ to keep enlistment order for ending. Commit and Rollback mark the transaction ended and
 * take the participants out under the mutex, then call them after releasing it, so no participant
 * runs while the table is locked. A doom flag set beforehand turns Commit into a rollback that
 * raises.
 */
#include "complus/Transaction.h"

#include <atomic>

#include "complus/Status.h"

namespace complus {
namespace {

constexpr const char* kSource = "complus.Transaction";

}  // namespace

std::shared_ptr<Transaction> Transaction::Begin() {
    // Ids start at 1 and rise by one per Begin, across all threads.
    static std::atomic<std::uint64_t> lastId{0};
    return std::make_shared<Transaction>(++lastId);
}

std::shared_ptr<ResourceManager> Transaction::Find(const std::string& key) const {
    const std::lock_guard lock(mutex_);
    const auto it = byKey_.find(key);
    return it != byKey_.end() ? it->second : nullptr;
}

std::shared_ptr<ResourceManager> Transaction::Enlist(const std::string& key,
                                                     std::shared_ptr<ResourceManager> rm) {
    const std::lock_guard lock(mutex_);
    if (ended_)
        throw automation::ComError(
            E_UNEXPECTED, kSource,
            "Transaction " + std::to_string(id_) + " has already ended; nothing can enlist in it");
    // try_emplace leaves an existing entry untouched; only a newly inserted participant joins
    // order_, so each key appears once in commit order.
    const auto [it, inserted] = byKey_.try_emplace(key, rm);
    if (inserted) order_.push_back(std::move(rm));
    return it->second;
}

void Transaction::Commit() {
    std::vector<std::shared_ptr<ResourceManager>> participants;
    bool doomed = false;
    {
        const std::lock_guard lock(mutex_);
        if (ended_)
            throw automation::ComError(
                E_UNEXPECTED, kSource,
                "Transaction " + std::to_string(id_) + " has already ended and cannot commit");
        // Set before any participant runs, so a later Commit raises and a later Rollback returns
        // at once.
        ended_ = true;
        doomed = doomed_;
        participants = std::move(order_);
        // A moved-from vector is valid but unspecified, so it is emptied explicitly.
        order_.clear();
        byKey_.clear();
    }
    if (doomed) {
        for (const auto& rm : participants) rm->Rollback();
        throw automation::ComError(CONTEXT_E_ABORTED, kSource,
                                   "The root call voted to commit, but transaction " + std::to_string(id_) +
                                       " had been aborted by another object's vote and was rolled back");
    }
    std::size_t committed = 0;
    try {
        // committed counts the participants done; if the third of five throws, committed is 2, so
        // indexes 2 to 4 roll back: the failing one and the two after it.
        for (; committed < participants.size(); ++committed) participants[committed]->Commit();
    } catch (...) {
        for (std::size_t i = committed; i < participants.size(); ++i) participants[i]->Rollback();
        throw;
    }
}

void Transaction::Rollback() noexcept {
    std::vector<std::shared_ptr<ResourceManager>> participants;
    {
        const std::lock_guard lock(mutex_);
        // A second rollback, or one after Commit, does nothing.
        if (ended_) return;
        ended_ = true;
        participants = std::move(order_);
        order_.clear();
        byKey_.clear();
    }
    for (const auto& rm : participants) rm->Rollback();
}

bool Transaction::Ended() const {
    const std::lock_guard lock(mutex_);
    return ended_;
}

void Transaction::Doom() {
    const std::lock_guard lock(mutex_);
    doomed_ = true;
}

bool Transaction::Doomed() const {
    const std::lock_guard lock(mutex_);
    return doomed_;
}

}  // namespace complus
