#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "ado/ConnectionString.h"
#include "ado/Session.h"

namespace ado {

// A session lent out by the pool. When its last reference goes, the session is reset and goes
// back to the pool (or is closed when it cannot be reset or the pool is full).
using SessionRef = std::shared_ptr<Session>;

// The process's pool of idle sessions, one list per connection string (its Key()). Any thread.
class SessionPool {
  public:
    static SessionPool& Instance();

    // An idle session of that connection string, or a new one from its provider.
    SessionRef Acquire(const ConnectionString& connectString);
    // Closes every idle session (of one connection string, or of all).
    void Clear();
    void Clear(const ConnectionString& connectString);
    std::size_t IdleCount(const ConnectionString& connectString) const;

    // The most idle sessions kept per connection string.
    static constexpr std::size_t kMaxIdle = 8;

    SessionPool();
    ~SessionPool();

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace ado
