#pragma once
#include <memory>
#include <string>

namespace complus {

// A participant that a transaction commits or rolls back when its root call ends: data access
// enlists its physical sessions through this interface. The transaction owns its participants
// and calls each of them exactly once, on the thread that ends the root call.
class ResourceManager {
public:
    virtual ~ResourceManager() = default;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
};

}  // namespace complus
