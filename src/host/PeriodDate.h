#pragma once
#include <cstdint>
#include <string_view>
#include <utility>

#include "automation/Date.h"
#include "automation/Object.h"

namespace host {

// The suite's period service ("PeriodDate.clsPeriodDate"): the first and last day of an accounting
// period, from the calendar T_PeriodDate, read on the caller's connection string. Keeps nothing
// between calls; one thread at a time.
class PeriodDate final : public automation::Object {
public:
    static constexpr std::string_view kProgID = "PeriodDate.clsPeriodDate";

    // Start and end date of the period; E_INVALIDARG naming it when the calendar lacks it.
    std::pair<automation::Date, automation::Date> GetPeriodStartEnd(std::string_view descriptor,
                                                                    std::int32_t period, std::int32_t year);

    std::string_view TypeName() const override { return "clsPeriodDate"; }
    const automation::DispatchTable& Dispatch() const override;
};

}  // namespace host
