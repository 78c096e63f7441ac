/*
 * Keeps the process-wide provider list behind one mutex, created on first use with the SQLite and
 * PostgreSQL providers. Register replaces an entry by name or appends a new one, and For finds the
 * provider that a connection string's Provider value names.
 */
#include "ado/ProviderRegistry.h"

#include <mutex>
#include <string>
#include <vector>

#include "ado/AdoError.h"
#include "ado/postgres/PostgresProvider.h"
#include "ado/sqlite/SqliteProvider.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"

namespace ado {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<Provider>> providers{std::make_shared<sqlite::SqliteProvider>(),
                                                   std::make_shared<postgres::PostgresProvider>()};
};

Registry& TheRegistry() {
    // The function-local static is initialized once, on first call, and C++ makes that
    // initialization thread-safe.
    static Registry registry;
    return registry;
}

}  // namespace

void ProviderRegistry::Register(std::shared_ptr<Provider> provider) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // A name that matches an existing entry, ignoring case, takes that entry's slot, so the order
    // of the list is kept.
    for (auto& p : r.providers) {
        if (automation::EqualsNoCase(p->Name(), provider->Name())) {
            p = std::move(provider);
            return;
        }
    }
    r.providers.push_back(std::move(provider));
}

std::shared_ptr<Provider> ProviderRegistry::For(const ConnectionString& connectString) {
    const std::string name = connectString.Value("provider");
    Registry& r = TheRegistry();
    {
        std::lock_guard lock(r.mutex);
        // A shared_ptr copy is returned, so the provider outlives a later Register that replaces
        // it.
        for (const auto& p : r.providers)
            if (automation::EqualsNoCase(p->Name(), name)) return p;
    }
    // The error is raised after the lock is released, and it names the requested provider.
    throw automation::ComError(
        adErrProviderNotFound, "ADODB.Connection",
        std::string(AdoErrorDescription(adErrProviderNotFound)) + " (Provider=" + name + ")");
}

}  // namespace ado
