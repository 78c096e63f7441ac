#pragma once
#include <memory>
#include <string_view>

#include "ado/Provider.h"

namespace ado {

// The providers of the process by name. The SQLite and PostgreSQL providers are always there; others are added
// by Register (a provider of the same name is replaced). Any thread.
class ProviderRegistry {
  public:
    static void Register(std::shared_ptr<Provider> provider);
    // The provider that a connection string's `Provider=` names; ADO's provider-not-found error
    // (3706) naming it when none has that name.
    static std::shared_ptr<Provider> For(const ConnectionString& connectString);
};

}  // namespace ado
