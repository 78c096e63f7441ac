#pragma once
#include <memory>
#include <string_view>

#include "ado/ConnectionString.h"
#include "ado/Session.h"

namespace ado {

// A data provider: opens sessions on the database that a connection string names. One instance
// per provider lives in the ProviderRegistry; any thread may open sessions.
class Provider {
  public:
    virtual ~Provider() = default;
    // The name that `Provider=` selects (compared without regard to case).
    virtual std::string_view Name() const = 0;
    // Opens a new physical session; throws ProviderError when the database cannot be opened.
    virtual std::unique_ptr<Session> Open(const ConnectionString& connectString) = 0;
};

}  // namespace ado
