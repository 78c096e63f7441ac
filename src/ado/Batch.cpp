/*
 * Connects ADO objects to a Session. RunBatch translates T-SQL through tsql::Translator for the
 * session's dialect and catalogue, then executes the resulting program; RunProcedure hands a call
 * straight to the session. Both record into StatementTrace, but only while it is on, and Describe
 * turns a translated program's steps into readable lines for that trace. A translation the front
 * end refuses becomes a ProviderError before anything is executed.
 */
#include "ado/Batch.h"

#include <memory>
#include <string>

#include "ado/StatementTrace.h"
#include "ado/tsql/Translator.h"
#include "automation/ComError.h"

namespace ado {
namespace {

// Appends one line per step, in order, and recurses into IF branches, so nested steps follow their
// "-- if:" line and an "-- else" marker separates the else branch. A step kind not named in the
// chain adds no line.
void Describe(const tsql::Steps& steps, std::vector<std::string>& out) {
    for (const tsql::Step& step : steps) {
        std::visit(
            [&](const auto& s) {
                using T = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<T, tsql::SqlStep>) {
                    out.push_back(s.text);
                } else if constexpr (std::is_same_v<T, tsql::SetIsolationStep>) {
                    out.push_back(s.level == tsql::SetIsolationStep::Level::ReadUncommitted
                                      ? "-- isolation: read uncommitted"
                                      : "-- isolation: read committed");
                } else if constexpr (std::is_same_v<T, tsql::RaiseErrorStep>) {
                    // Example: a RaiseErrorStep with message bad, severity 16 and state 1 reads as
                    // "-- raise error 'bad', 16, 1".
                    out.push_back("-- raise error '" + s.message + "', " + std::to_string(s.severity) + ", " +
                                  std::to_string(s.state));
                } else if constexpr (std::is_same_v<T, tsql::IdentityStep>) {
                    out.push_back("-- last identity as " + s.column.name);
                } else if constexpr (std::is_same_v<T, tsql::AlterColumnStep>) {
                    out.push_back("-- rebuild " + s.table + " with " + s.column + " " + s.type.ToString());
                } else if constexpr (std::is_same_v<T, tsql::IfStep>) {
                    out.push_back("-- if: " + s.condition.text);
                    Describe(s.thenSteps, out);
                    // An empty else branch gets no marker, so an IF without ELSE shows only its
                    // condition and its then-steps.
                    if (!s.elseSteps.empty()) {
                        out.push_back("-- else");
                        Describe(s.elseSteps, out);
                    }
                }
            },
            step.action);
    }
}

}  // namespace

BatchResult RunBatch(Session& session, std::string_view text, std::span<const automation::Variant> values) {
    std::shared_ptr<const tsql::Program> program;
    try {
        // Only ComError is caught below; any other exception from translation passes through
        // unchanged.
        program = tsql::Translator::Translate(text, session.Dialect(), session.Catalog());
    } catch (const automation::ComError& e) {
        // A text that the front end refuses: nothing of it runs.
        if (StatementTrace::On())
            StatementTrace::Record({std::string(text), {}, {values.begin(), values.end()}});
        // The refused text is still traced, with no translated lines. The error keeps the front
        // end's number and description, takes the session's source name, and carries 0 in its
        // fourth field and SQL state 42000.
        throw ProviderError(
            ErrorInfo{e.Number(), std::string(session.ErrorSource()), e.Description(), 0, "42000"});
    }
    if (StatementTrace::On()) {
        TracedStatement traced{std::string(text), {}, {values.begin(), values.end()}};
        Describe(program->steps, traced.Translated);
        StatementTrace::Record(traced);
    }
    // Tracing happens before execution, so a statement that fails at run time still appears in the
    // trace.
    return session.Execute(*program, values);
}

BatchResult RunProcedure(Session& session, std::string_view name,
                         std::vector<ProcedureParameter>& parameters) {
    if (StatementTrace::On()) {
        // A procedure call has no translation. Its trace entry is a single "-- call name" line
        // plus the value of every parameter as it stands before the call, output ones included.
        TracedStatement traced{std::string(name), {"-- call " + std::string(name)}, {}};
        for (const auto& p : parameters) traced.Parameters.push_back(p.Value);
        StatementTrace::Record(traced);
    }
    return session.CallProcedure(name, parameters);
}

}  // namespace ado
