#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "ado/ResultSet.h"
#include "ado/Session.h"

namespace ado {

// Runs T-SQL text on a session: translates it for the session's dialect against its catalogue,
// records it in the statement trace when the trace is on, and executes it. A text that does not
// translate fails as a provider error with the front end's number and message (SQL state 42000).
BatchResult RunBatch(Session& session, std::string_view text, std::span<const automation::Variant> values);

// Calls a stored procedure on a session, recording the call in the statement trace.
BatchResult RunProcedure(Session& session, std::string_view name,
                         std::vector<ProcedureParameter>& parameters);

}  // namespace ado
