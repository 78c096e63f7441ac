#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/Date.h"
#include "automation/Variant.h"

namespace dozud {

class CDataSource;

// The system profile (t_SystemProfile: one value per category and key) and the accounting
// calendar, as the ledger modules read them: profile values and the fixed-assets and
// general-ledger calendar settings, stepping between periods, the dates of a period (from the
// period service "PeriodDate.clsPeriodDate") and the period of a date (from T_PeriodDate or the
// procedure sp_PeriodFromDate).
//
// Free functions without state of their own, except CacheProfileValue, which writes the
// process-wide group "CachedProfiles" of the Shared Property Manager. Each database access opens
// a new connection from the given data source, which belongs to the caller; the routines run on
// the caller's thread, CacheProfileValue on any thread. Errors of ADO, of the period service and
// of the containers reach the caller.

// The value of a profile setting as stored (Null when the row holds none). Without a row: the
// default when one is given (any value but Missing), else the empty text.
automation::Variant GetProfileValue(const CDataSource& ds, std::string_view key, std::string_view category,
                                    const automation::Variant& vDefault = automation::Variant::Missing());

// The calendar settings. A number setting that is absent or not a number raises error 13 (6 when
// it does not fit 32 bits) naming the setting, with the current error source.
std::int32_t GetStartYear(const CDataSource& ds);    // FA StartYear
std::int32_t GetStartPeriod(const CDataSource& ds);  // FA StartPeriod
std::int32_t GetPeriodCount(const CDataSource& ds);  // GL PeriodCount, 12 when absent
std::string GetPeriodDates(const CDataSource& ds);   // GL PeriodDates, "" when absent
// True when the number at the start of FA Closed is 1 (absent or no number: false).
bool IsFAClosed(const CDataSource& ds);
// Decimals of depreciation rates: FA DeprRateScale, 2 when absent.
std::int32_t GetDeprRateScale(const CDataSource& ds);

// The first period of a year: FA StartPeriod in the fixed-assets start year, 1 in any other.
std::int32_t FirstPeriodOfYear(const CDataSource& ds, std::int32_t year);

// The period after (year, period) in a year of GetPeriodCount periods; after period 0 (the time
// before the first period) comes the fixed-assets start period.
void NextPeriod(const CDataSource& ds, std::int32_t year, std::int32_t period, std::int32_t& nextYear,
                std::int32_t& nextPeriod);
// The period before (year, period): period 0 of the same year before the fixed-assets start
// period, -1 and -1 before period 0, the last period of the year before (GetPeriodCount) before
// period 1.
void PreviousPeriod(const CDataSource& ds, std::int32_t year, std::int32_t period, std::int32_t& previousYear,
                    std::int32_t& previousPeriod);

// The fixed-assets current year, and its current period while FA Closed is 1 (else period 0).
void GetCurrentPeriod(const CDataSource& ds, std::int32_t& year, std::int32_t& period);

// The first (`start`) or last day of a period, from the period service. Year or period 0 stands
// for the fixed-assets current one; a period beyond FA PeriodCount runs on into the following
// years (period 14 of a 12-period 2024 is period 2 of 2025). A period count below 1 in that case
// raises error 5 naming it. The service's errors (and a failure to create it) are raised again
// with "   clsPeriodDate::GetPeriodStartEnd()" appended to their source.
automation::Date GetPeriodDate(const CDataSource& ds, std::int32_t year, std::int32_t period, bool start);
automation::Date PeriodStartDate(const CDataSource& ds, std::int32_t year, std::int32_t period);
// The start of the fixed-assets current period (FA CurrentYear and CurrentPeriod as they stand).
automation::Date CurrentPeriodStartDate(const CDataSource& ds);

// The period of T_PeriodDate whose days hold the date's day (its time does not count), with its
// year in `year`; 0, and `year` unchanged, when no period does. Errors are raised again with
// "   Globals::PeriodFromDate()" appended to their source.
std::int32_t PeriodFromDate(const CDataSource& ds, const automation::Date& date, std::int32_t& year);
// The same answer from the database's procedure sp_PeriodFromDate (0 and year 0 when no period
// holds the date).
std::int32_t PeriodFromDateProc(const CDataSource& ds, const automation::Date& date, std::int32_t& year);

// Keeps a profile value for the whole process: in the shared property group "CachedProfiles"
// (isolation LockSetGet, release Process), the property named by the category in lower case
// holds a NamedValues of key in lower case to value (the lower case of every Unicode letter, so
// that "Ä" and "ä" name the same entry). Replaces a value kept before under the key.
// Raises a type mismatch naming the property when it holds something else than a NamedValues.
void CacheProfileValue(std::string_view category, std::string_view key, const automation::Variant& value);

// The name of the shared property group of CacheProfileValue.
inline constexpr std::string_view kCachedProfilesGroup = "CachedProfiles";

}  // namespace dozud
