#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "complus/ResourceManager.h"

namespace complus {

// A transaction of the runtime. It is begun by the root call of a class that requires (or requires
// a new) transaction and ended by that call: committed when the standing vote is SetComplete,
// rolled back otherwise. Participants enlist under a key (data access uses the connection string),
// so that all connections of one transaction and one key share one participant. Shared by the
// calls of its context, which may run on one thread at a time; the participant table is locked.
class Transaction {
public:
    explicit Transaction(std::uint64_t id) : id_(id) {}
    // A new transaction with an id unique in the process.
    static std::shared_ptr<Transaction> Begin();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    std::uint64_t Id() const { return id_; }

    // The participant enlisted under `key`, or null.
    std::shared_ptr<ResourceManager> Find(const std::string& key) const;
    // Enlists a participant under `key`; a second participant under the same key is refused
    // (returns the one already enlisted). Enlisting in an ended transaction raises E_UNEXPECTED.
    std::shared_ptr<ResourceManager> Enlist(const std::string& key, std::shared_ptr<ResourceManager> rm);

    // Ends the transaction: commits every participant in enlistment order, or rolls every one
    // back. A participant that fails to commit makes the rest roll back and the error propagate.
    // Participants that committed before it stay committed. A doomed transaction does not
    // commit: Commit rolls every participant back and raises CONTEXT_E_ABORTED. Committing an
    // ended transaction raises E_UNEXPECTED; rolling it back again does nothing. Participants are
    // released once the transaction has ended.
    void Commit();
    void Rollback() noexcept;
    bool Ended() const;

    // Marks the transaction so that it can only roll back: an object that took part in it ended
    // its call without voting its work consistent.
    void Doom();
    bool Doomed() const;

private:
    std::uint64_t id_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<ResourceManager>> byKey_;
    std::vector<std::shared_ptr<ResourceManager>> order_;
    bool ended_ = false;
    bool doomed_ = false;
};

// The transaction of the calling thread's current object context, or null outside one.
Transaction* CurrentTransaction();

}  // namespace complus
