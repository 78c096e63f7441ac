#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ado/DataTypeEnum.h"
#include "ado/Enums.h"
#include "ado/ResultSet.h"
#include "ado/tsql/Program.h"
#include "automation/Variant.h"

namespace tsql {
class Catalog;
}

namespace ado {

// A parameter of a stored procedure call as a provider receives it; the provider writes the
// values of output, input-output and return-value parameters back.
struct ProcedureParameter {
    std::string Name;
    DataTypeEnum Type = adEmpty;
    ParameterDirectionEnum Direction = adParamInput;
    std::int32_t Size = 0;
    automation::Variant Value;
};

// One physical session of a provider with its database. Owned by the pool or by a transaction's
// participant and lent to one connection (or to the connections of one transaction) at a time:
// one thread at a time. Every failure is thrown as a ProviderError.
class Session {
  public:
    virtual ~Session() = default;

    // The name that the provider's errors carry as their source.
    virtual std::string_view ErrorSource() const = 0;
    // The dialect that T-SQL text is translated into for this session, and the catalogue of the
    // database that the translation consults.
    virtual tsql::Dialect Dialect() const = 0;
    virtual const tsql::Catalog& Catalog() = 0;

    // Runs a translated batch with its positional values (already of the parameters' types).
    virtual BatchResult Execute(const tsql::Program& program,
                                std::span<const automation::Variant> values) = 0;
    // Calls a stored procedure by name; values of output parameters are written back.
    virtual BatchResult CallProcedure(std::string_view name, std::vector<ProcedureParameter>& parameters) = 0;
    // The last identity value that the session generated (numeric(38,0)), Null when none.
    virtual automation::Variant LastIdentity() = 0;

    // A transaction: Begin takes the database's write lock (waiting for it as long as the lock
    // time-out allows), Commit makes the work durable, Rollback undoes it and never fails.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
    virtual bool InTransaction() const = 0;

    // How long a statement waits for a lock, in seconds; 0: the provider's own limit.
    virtual void SetCommandTimeout(std::int32_t seconds) = 0;
    // Back to the state of a new session (no transaction, default isolation, no identity),
    // before the pool hands it out again. False when the session can not be used any more.
    virtual bool Reset() noexcept = 0;

    // The provider's properties as the connection's Properties lists them, by name.
    virtual std::vector<std::pair<std::string, automation::Variant>> Properties() = 0;
};

}  // namespace ado
