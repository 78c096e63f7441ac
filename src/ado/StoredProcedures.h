#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ado/ResultSet.h"
#include "ado/Session.h"

namespace ado {

// One call of a stored procedure that is provided in C++: the session to run SQL on (the
// caller's, so the procedure's work belongs to the caller's transaction), the parameters in the
// order the command gave them, and the results that the call returns.
class ProcedureCall {
  public:
    ProcedureCall(Session& session, std::vector<ProcedureParameter>& parameters)
        : session_(session), parameters_(parameters) {}

    Session& GetSession() { return session_; }
    std::vector<ProcedureParameter>& Parameters() { return parameters_; }

    // The parameters without the return value, in order (the procedure's arguments); ADO's
    // item-not-found error when there are fewer than `index` + 1.
    ProcedureParameter& Argument(std::size_t index);
    // Sets the return-value parameter when the command has one.
    void SetReturnValue(automation::Variant value);

    // Runs T-SQL text on the session (translated and traced like any other statement).
    BatchResult Execute(std::string_view text, std::span<const automation::Variant> values = {});
    // Adds a result set that the call returns to its caller.
    void Return(std::shared_ptr<const ResultSet> result) { result_.Results.push_back(std::move(result)); }
    BatchResult& Result() { return result_; }

  private:
    Session& session_;
    std::vector<ProcedureParameter>& parameters_;
    BatchResult result_;
};

using StoredProcedure = std::function<void(ProcedureCall&)>;

// The stored procedures of providers whose backend has none (SQLite), by name without regard to
// case. Registered by the layer that owns the database's schema; any thread.
class StoredProcedureRegistry {
  public:
    static void Register(std::string name, StoredProcedure procedure);
    static void Unregister(std::string_view name);
    static std::optional<StoredProcedure> Find(std::string_view name);
};

}  // namespace ado
