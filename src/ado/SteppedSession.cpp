/*
 * Runs a translated T-SQL program step by step on a backend session. Execute checks the number of
 * values, then RunSteps walks the steps in order. Along the way it hands each SQL step its slice
 * of the positional values, emits identity results, reports or throws raised errors, and picks IF
 * branches. All results and messages gather in one BatchResult. Registered stored procedures run
 * through a ProcedureCall on the same session, and COM errors they throw are turned into provider
 * errors.
 */
#include "ado/SteppedSession.h"

#include <memory>
#include <optional>
#include <string>

#include "ado/FieldTypes.h"
#include "ado/ProviderError.h"
#include "ado/StoredProcedures.h"
#include "automation/ComError.h"

namespace ado {
namespace {

// The values that the SQL steps (IF conditions and both branches included) take, in order.
std::size_t ParamCount(const tsql::Steps& steps) {
    // Both branches of every IF are counted, not only the one that will be taken, because the
    // values are laid out for all of them. Steps of other kinds take no values.
    std::size_t n = 0;
    for (const auto& step : steps) {
        if (auto sql = std::get_if<tsql::SqlStep>(&step.action))
            n += static_cast<std::size_t>(sql->paramCount);
        if (auto branch = std::get_if<tsql::IfStep>(&step.action))
            n += static_cast<std::size_t>(branch->condition.paramCount) + ParamCount(branch->thenSteps) +
                 ParamCount(branch->elseSteps);
    }
    return n;
}

}  // namespace

BatchResult SteppedSession::Execute(const tsql::Program& program, std::span<const automation::Variant> values) {
    RequireParameterValues(program.paramCount, values.size(), ErrorSource());
    BatchResult out;
    // The index of the first value not yet consumed. It is passed by reference into the recursion
    // for IF branches.
    std::size_t next = 0;
    RunSteps(program.steps, values, next, out);
    return out;
}

void SteppedSession::RunSteps(const tsql::Steps& steps, std::span<const automation::Variant> values,
                              std::size_t& next, BatchResult& out) {
    for (const tsql::Step& step : steps) {
        if (auto sql = std::get_if<tsql::SqlStep>(&step.action)) {
            const auto n = static_cast<std::size_t>(sql->paramCount);
            // Each SQL step consumes its paramCount values starting at next, in step order.
            RunSql(*sql, values.subspan(next, n), out);
            next += n;
        } else if (auto isolation = std::get_if<tsql::SetIsolationStep>(&step.action)) {
            SetIsolation(*isolation);
        } else if (auto raise = std::get_if<tsql::RaiseErrorStep>(&step.action)) {
            Raise(*raise, out);
        } else if (auto identity = std::get_if<tsql::IdentityStep>(&step.action)) {
            // The identity appears as its own result of one row and one column, named after the
            // step's column, with type numeric(38,0). The value is Null when the session generated
            // none.
            auto result = std::make_shared<ResultSet>();
            result->Columns.push_back(
                ColumnOf(identity->column.name, tsql::SqlType{tsql::SqlType::Base::Numeric, 0, 38, 0}));
            result->Values.push_back(LastIdentity());
            out.Results.push_back(std::move(result));
        } else if (auto alter = std::get_if<tsql::AlterColumnStep>(&step.action)) {
            AlterColumn(*alter);
        } else if (auto branch = std::get_if<tsql::IfStep>(&step.action)) {
            const auto n = static_cast<std::size_t>(branch->condition.paramCount);
            const bool holds = RunCondition(branch->condition, values.subspan(next, n));
            next += n;
            // Values lie as condition, then-branch, else-branch. Example: next is 4, the condition
            // takes 1 value, then takes 2 and else takes 3. The condition uses value 4, thenStart
            // is 5, elseStart is 7 and end is 10.
            const std::size_t thenStart = next;
            const std::size_t elseStart = thenStart + ParamCount(branch->thenSteps);
            const std::size_t end = elseStart + ParamCount(branch->elseSteps);
            next = holds ? thenStart : elseStart;
            RunSteps(holds ? branch->thenSteps : branch->elseSteps, values, next, out);
            // Skipping past the branch not taken lets the steps after the IF read their own
            // values. In the example, next is 10 either way.
            next = end;
        }
    }
}

void SteppedSession::Raise(const tsql::RaiseErrorStep& step, BatchResult& out) {
    ErrorInfo error{automation::E_FAIL, std::string(ErrorSource()), step.message, 50000, "42000"};
    if (step.severity <= 10) {  // a message: reported, and the batch goes on
        out.Messages.push_back(std::move(error));
        return;
    }
    // A severe error is thrown with itself first and the messages gathered so far after it. The
    // results built so far never reach the caller, because Execute's BatchResult is abandoned.
    std::vector<ErrorInfo> records{std::move(error)};
    records.insert(records.end(), out.Messages.begin(), out.Messages.end());
    throw ProviderError(std::move(records));
}

BatchResult SteppedSession::CallRegisteredProcedure(std::string_view name,
                                                    std::vector<ProcedureParameter>& parameters) {
    std::optional<StoredProcedure> procedure = StoredProcedureRegistry::Find(name);
    // An unknown name fails as error 2812, with the provider's source.
    if (!procedure)
        throw ProviderError(ErrorInfo{automation::E_FAIL, std::string(ErrorSource()),
                                      "Could not find stored procedure '" + std::string(name) + "'.", 2812,
                                      "42000"});
    ProcedureCall call(*this, parameters);
    try {
        (*procedure)(call);
    } catch (const automation::ComError& e) {
        throw ProviderError(ErrorInfo{e.Number(), e.Source().empty() ? std::string(ErrorSource()) : e.Source(),
                                      e.Description(), 0, "42000"});
    }
    return std::move(call.Result());
}

}  // namespace ado
