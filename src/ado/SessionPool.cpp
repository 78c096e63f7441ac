/*
 * Lends out sessions grouped by connection-string key and takes them back when their last
 * reference drops. Acquire takes the most recently returned idle session, or opens a new one
 * through the provider registry. The SessionRef's deleter resets the session and hands it to
 * Impl::Return. Return keeps at most kMaxIdle sessions per key and lets any other session close.
 */
#include "ado/SessionPool.h"

#include <map>
#include <mutex>
#include <vector>

#include "ado/ProviderRegistry.h"

namespace ado {

struct SessionPool::Impl {
    mutable std::mutex mutex;
    std::map<std::string, std::vector<std::unique_ptr<Session>>> idle;

    void Return(const std::string& key, std::unique_ptr<Session> session) {
        // A session that cannot be reset is destroyed here, before the lock is taken.
        if (!session->Reset()) return;
        std::lock_guard lock(mutex);
        auto& list = idle[key];
        // With 8 sessions already idle for this key, the unique_ptr goes out of scope and the
        // session closes.
        if (list.size() < kMaxIdle) list.push_back(std::move(session));
    }
};

SessionPool::SessionPool() : impl_(std::make_shared<Impl>()) {}
SessionPool::~SessionPool() = default;

SessionPool& SessionPool::Instance() {
    static SessionPool pool;
    return pool;
}

SessionRef SessionPool::Acquire(const ConnectionString& connectString) {
    std::unique_ptr<Session> session;
    {
        std::lock_guard lock(impl_->mutex);
        auto it = impl_->idle.find(connectString.Key());
        if (it != impl_->idle.end() && !it->second.empty()) {
            session = std::move(it->second.back());
            it->second.pop_back();
        }
    }
    if (!session) session = ProviderRegistry::For(connectString)->Open(connectString);
    // The deleter holds only a weak reference, so a session released after the pool is gone is
    // closed instead of returned.
    std::weak_ptr<Impl> pool = impl_;
    return SessionRef(session.release(), [pool, key = connectString.Key()](Session* s) {
        std::unique_ptr<Session> owned(s);
        if (auto p = pool.lock()) p->Return(key, std::move(owned));
    });
}

void SessionPool::Clear() {
    // The idle lists are swapped out under the lock. Because closing is declared before the lock,
    // it is destroyed after the lock is released, so the sessions close without holding the mutex.
    std::map<std::string, std::vector<std::unique_ptr<Session>>> closing;
    std::lock_guard lock(impl_->mutex);
    closing.swap(impl_->idle);
}

void SessionPool::Clear(const ConnectionString& connectString) {
    std::vector<std::unique_ptr<Session>> closing;
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->idle.find(connectString.Key()); it != impl_->idle.end()) closing.swap(it->second);
}

std::size_t SessionPool::IdleCount(const ConnectionString& connectString) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->idle.find(connectString.Key());
    return it == impl_->idle.end() ? 0 : it->second.size();
}

}  // namespace ado
