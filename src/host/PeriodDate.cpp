/*
 * Answers the first and last day of an accounting period by parsing the caller's descriptor,
 * opening the suite database its connection string names, and reading the T_PeriodDate row of the
 * year and period. Dispatch exposes the method to automation callers: it writes the two dates back
 * into argument slots 3 and 4 and answers true.
 */
#include "host/PeriodDate.h"

#include "automation/ChangeType.h"
#include "automation/ComError.h"
#include "host/CallerDescriptor.h"
#include "host/SuiteDatabase.h"

namespace host {
namespace {

using automation::Args;
using automation::Variant;

constexpr const char* kSource = "PeriodDate.clsPeriodDate";

// ChangeType to VT_DATE yields a Date even when the provider hands the column back as some other
// variant type.
automation::Date AsDate(const Variant& value) {
    return automation::ChangeType(value, automation::VT_DATE).Get<automation::Date>();
}

}  // namespace

std::pair<automation::Date, automation::Date> PeriodDate::GetPeriodStartEnd(std::string_view descriptor,
                                                                            std::int32_t period,
                                                                            std::int32_t year) {
    const CallerDescriptor caller = CallerDescriptor::Parse(descriptor, kSource);
    SuiteDatabase db(caller.ConnectString, kSource);
    // Parameters bind in placeholder order, year first and then period. If the calendar holds
    // several rows for one period, only the first is read.
    const auto rows =
        db.Query("SELECT FStartDate, FEndDate FROM T_PeriodDate WHERE FYear = ? AND FPeriod = ?",
                 {Variant(year), Variant(period)});
    if (rows->RowCount() == 0)
        throw automation::ComError(automation::E_INVALIDARG, kSource,
                                   "The accounting calendar has no period " + std::to_string(period) +
                                       " of " + std::to_string(year));
    return {AsDate(rows->At(0, 0)), AsDate(rows->At(0, 1))};
}

const automation::DispatchTable& PeriodDate::Dispatch() const {
    static const automation::DispatchTable table = [] {
        using Self = PeriodDate;
        automation::DispatchTable t;
        t.Method<Self>("GetPeriodStartEnd",
                       {{"PropsString"},
                        {"Period", true},
                        {"Year", true},
                        {"StartDate", true, true, Variant()},
                        {"EndDate", true, true, Variant()}},
                       [](Self& self, Args& a) {
                           const auto [start, end] =
                               self.GetPeriodStartEnd(automation::ArgString(a, 0), automation::ArgInt32(a, 1),
                                                      automation::ArgInt32(a, 2));
                           // The dates go back through the argument slots rather than the return
                           // value. The call itself answers true whenever it does not raise.
                           a[3] = Variant(start);
                           a[4] = Variant(end);
                           return Variant(true);
                       });
        return t;
    }();
    return table;
}

}  // namespace host
