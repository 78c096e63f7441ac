/*
 * Implements the two stored procedures that the data-access layer's registry runs by name. Each
 * works on a ProcedureCall that gives its arguments and runs statements on the caller's session.
 * PeriodFromDate looks up the period of a date and fills two output arguments. ObjectInUsed picks
 * a list of counting statements by object type and returns 1 as soon as one of them counts a row.
 * RegisterSuiteProcedures binds both names to these functions.
 */
#include "host/SuiteProcedures.h"

#include <cmath>
#include <string>
#include <vector>

#include "ado/ProviderError.h"
#include "ado/StoredProcedures.h"
#include "automation/ChangeType.h"
#include "automation/ComError.h"

namespace host {
namespace {

using automation::Variant;

// The first column of the first row of a statement's first result.
Variant FirstValue(const ado::BatchResult& result) {
    // An empty batch and a result with no rows both give Null, so the code never indexes past the
    // end.
    if (result.Results.empty() || result.Results.front()->RowCount() == 0) return Variant::Null();
    return result.Results.front()->At(0, 0);
}

void PeriodFromDate(ado::ProcedureCall& call) {
    // The argument is converted to a date first. The day's start is the serial floored: serial
    // 45000.75 gives 45000.
    const automation::Date date =
        automation::ChangeType(call.Argument(0).Value, automation::VT_DATE).Get<automation::Date>();
    const automation::Date dayStart{std::floor(date.serial)};
    // The moment and its day start are bound in that order. A period matches when it starts by the
    // exact moment and ends on or after that day's midnight, so an end date stored at midnight
    // still covers later times that day.
    const Variant values[] = {Variant(date), Variant(dayStart)};
    const ado::BatchResult result = call.Execute(
        "SELECT FYear, FPeriod FROM T_PeriodDate WHERE FStartDate <= ? AND FEndDate >= ? ORDER BY FYear, "
        "FPeriod",
        values);
    // Ordered by year and period, the earliest matching period wins when several overlap; with
    // none, both outputs are 0.
    const bool found = !result.Results.empty() && result.Results.front()->RowCount() > 0;
    call.Argument(1).Value = found ? Variant(result.Results.front()->At(0, 0).ToInt32()) : Variant(0);
    call.Argument(2).Value = found ? Variant(result.Results.front()->At(0, 1).ToInt32()) : Variant(0);
}

// What makes an object of each type count as used: statements that count the rows referring to
// it, given its ID.
const std::vector<std::vector<const char*>>& UsageQueries() {
    // Indexed by object type. Entry 0 is empty because type 0 is refused, so the index equals the
    // type number: type 4 runs only the sub-account count.
    static const std::vector<std::vector<const char*>> queries = {
        {},
        {"SELECT COUNT(*) FROM t_FACard WHERE FGroupID = ?",
         "SELECT COUNT(*) FROM t_FABalCard WHERE FGroupID = ?",
         "SELECT COUNT(*) FROM T_FaGroup WHERE FParentID = ?"},
        {"SELECT COUNT(*) FROM t_Item WHERE FItemClassID = ?",
         "SELECT COUNT(*) FROM T_FaCardItemDefine WHERE FItemClassID = ? AND FType = 4",
         "SELECT COUNT(*) FROM T_FaDeviceItemDefine WHERE FItemClassID = ? AND FType = 4"},
        {"SELECT COUNT(*) FROM t_Item WHERE FParentID = ?",
         "SELECT COUNT(*) FROM t_ItemDetailV WHERE FItemID = ?"},
        {"SELECT COUNT(*) FROM t_Account WHERE FParentID = ?"},
        {"SELECT COUNT(*) FROM t_FAAlter WHERE FAlterModeID = ?",
         "SELECT COUNT(*) FROM T_FAALTERMODE WHERE FParentID = ?"},
    };
    return queries;
}

void ObjectInUsed(ado::ProcedureCall& call) {
    const std::int32_t type = call.Argument(0).Value.ToInt32();
    const Variant id[] = {Variant(call.Argument(1).Value.ToInt32())};
    const auto& queries = UsageQueries();
    // Types outside 1..5 raise a provider error that carries native code 50000 and state 42000.
    if (type <= 0 || static_cast<std::size_t>(type) >= queries.size())
        throw ado::ProviderError(ado::ErrorInfo{
            automation::E_FAIL, "sp_ObjectInUsed",
            "sp_ObjectInUsed: unknown object type " + std::to_string(type) +
                " (1 asset category, 2 item class, 3 accounting item, 4 account, 5 asset change mode)",
            50000, "42000"});
    bool used = false;
    // The checks stop at the first statement that counts more than zero rows, so later tables are
    // not queried once a use is found.
    for (const char* query : queries[static_cast<std::size_t>(type)]) {
        if (FirstValue(call.Execute(query, id)).ToInt32() > 0) {
            used = true;
            break;
        }
    }
    call.SetReturnValue(Variant(used ? 1 : 0));
}

}  // namespace

void RegisterSuiteProcedures() {
    ado::StoredProcedureRegistry::Register("sp_PeriodFromDate", PeriodFromDate);
    ado::StoredProcedureRegistry::Register("sp_ObjectInUsed", ObjectInUsed);
}

}  // namespace host
