/*
 * Reads ledger settings from t_SystemProfile in the FA and GL categories, turning number settings
 * into long integers with errors that name the setting. On these settings it builds period
 * stepping, the current period, and period dates. The dates come from the period service or from
 * T_PeriodDate and sp_PeriodFromDate. Every read queries the database afresh. CacheProfileValue
 * stores into a shared property group under a lock on its container.
 */
#include "ledger/ProfileAndPeriods.h"

#include <charconv>
#include <mutex>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Parameter.h"
#include "ado/Parameters.h"
#include "ado/Recordset.h"
#include "automation/ChangeType.h"
#include "automation/ComError.h"
#include "automation/NamedValues.h"
#include "carditem/MaintenanceCommands.h"
#include "complus/Activation.h"
#include "complus/SharedProperty.h"
#include "complus/SharedPropertyGroup.h"
#include "data/CDataSource.h"
#include "data/CacheGroup.h"
#include "frame/CParse.h"
#include "frame/ErrorSource.h"
#include "ledger/TextNumberDate.h"
#include "ledger/UnicodeText.h"

namespace dozud {

using automation::ComError;
using automation::Date;
using automation::Variant;

namespace {

// The frames are appended to the source of errors passing through GetPeriodDate and
// PeriodFromDate, so the caller sees where they went by.
constexpr std::string_view kPeriodService = "PeriodDate.clsPeriodDate";
constexpr std::string_view kPeriodServiceFrame = "   clsPeriodDate::GetPeriodStartEnd()";
constexpr std::string_view kPeriodFromDateFrame = "   Globals::PeriodFromDate()";

// Fixed-assets and general-ledger categories of the profile.
constexpr std::string_view kFA = "FA";
constexpr std::string_view kGL = "GL";

std::string Quoted(const Variant& value) {
    // Used only inside error texts. A value without a text form is named by its type number.
    if (value.IsNull()) return "Null";
    try {
        return "'" + value.ToString() + "'";
    } catch (const ComError&) {
        return "a value of type " + std::to_string(value.Type());
    }
}

// A profile value read as a long integer, as a number setting must be.
std::int32_t LongSetting(const Variant& value, std::string_view category, std::string_view key) {
    try {
        // Overflow and type mismatch are raised again as errOverflow and errTypeMismatch with a
        // message naming the setting, such as "the profile setting FA StartYear ('abc') is not a
        // long integer". Other conversion errors pass unchanged.
        return automation::ChangeType(value, automation::VT_I4).Get<std::int32_t>();
    } catch (const ComError& e) {
        const bool overflow = e.Number() == automation::DISP_E_OVERFLOW;
        if (!overflow && e.Number() != automation::DISP_E_TYPEMISMATCH) throw;
        throw ComError(overflow ? automation::errOverflow : automation::errTypeMismatch, CurrentErrorSource(),
                       std::string(overflow ? "Overflow" : "Type mismatch") + ": the profile setting " +
                           std::string(category) + " " + std::string(key) + " (" + Quoted(value) +
                           ") is not a long integer");
    }
}

std::int32_t LongProfileValue(const CDataSource& ds, std::string_view key, std::string_view category) {
    return LongSetting(GetProfileValue(ds, key, category), category, key);
}

// The error `e` raised again with `frame` appended to its source.
[[noreturn]] void RaiseWithFrame(const ComError& e, std::string_view frame) {
    // The number and description stay the same; only the source grows.
    throw ComError(e.Number(), e.Source() + std::string(frame), e.Description());
}

// The date of a service's by-reference argument.
Date DateOf(const Variant& value) {
    return automation::ChangeType(value, automation::VT_DATE).Get<Date>();
}

}  // namespace

Variant GetProfileValue(const CDataSource& ds, std::string_view key, std::string_view category,
                        const Variant& vDefault) {
    const auto command = NewTextCommand(ds.Connection());
    // A timeout of 0 lets ADO wait without limit.
    command->SetCommandTimeout(0);
    command->SetCommandText("Select FValue From t_SystemProfile Where FCategory = ? And FKey = ?");
    // Category is appended first because the first "?" of the text is FCategory.
    for (const std::string_view text : {category, key})
        command->Parameters()->Append(
            Variant(ado::Command::CreateParameter("", ado::adVarChar, ado::adParamInput, 30, Variant(text))));
    const auto rs = command->Execute();
    // Only the first row counts. With no row, vDefault comes back, or "" when it is Missing. A
    // Null FValue comes back as Null.
    if (rs && !rs->Eof()) {
        Variant value = rs->Fields()->Item(Variant("FValue"))->Value();
        rs->Close();
        return value;
    }
    return vDefault.IsMissing() ? Variant("") : vDefault;
}

std::int32_t GetStartYear(const CDataSource& ds) {
    return LongProfileValue(ds, "StartYear", kFA);
}

std::int32_t GetStartPeriod(const CDataSource& ds) {
    return LongProfileValue(ds, "StartPeriod", kFA);
}

std::int32_t GetPeriodCount(const CDataSource& ds) {
    // A missing GL PeriodCount reads as 12; a present one goes through the same long conversion.
    return LongSetting(GetProfileValue(ds, "PeriodCount", kGL, Variant(std::int32_t{12})), kGL,
                       "PeriodCount");
}

std::string GetPeriodDates(const CDataSource& ds) {
    const Variant value = GetProfileValue(ds, "PeriodDates", kGL);
    return automation::ChangeType(value, automation::VT_BSTR).Get<std::string>();
}

bool IsFAClosed(const CDataSource& ds) {
    const Variant value = GetProfileValue(ds, "Closed", kFA);
    // A setting without a value is not the closed state.
    return !value.IsNull() && LeadingNumber(value.ToString()) == 1;
}

std::int32_t GetDeprRateScale(const CDataSource& ds) {
    auto rs = ado::Recordset::New();
    rs->Open(Variant(std::string("SELECT FValue From t_SystemProfile ") + "Where FCategory='" +
                     std::string(kFA) + "' and FKey='" + "DeprRateScale" + "'"),
             Variant(ds.Connection()));
    // An empty result (Bof and Eof together) gives the scale 2.
    if (rs->Bof() && rs->Eof()) return 2;
    const std::int32_t scale =
        LongSetting(rs->Fields()->Item(Variant("FValue"))->Value(), kFA, "DeprRateScale");
    rs->Close();
    return scale;
}

std::int32_t FirstPeriodOfYear(const CDataSource& ds, std::int32_t year) {
    // Only the start year begins at its start period. For a start year Y with start period 4, Y
    // gives 4 and every other year gives 1.
    if (GetStartYear(ds) != year) return 1;
    return GetStartPeriod(ds);
}

void NextPeriod(const CDataSource& ds, std::int32_t year, std::int32_t period, std::int32_t& nextYear,
                std::int32_t& nextPeriod) {
    // Steps by the GL PeriodCount; GetPeriodDate counts with FA's.
    const std::int32_t count = GetPeriodCount(ds);
    // Period 0 stands before the first period, so the next one is the start. With a count of 12,
    // (Y, 12) goes to (Y + 1, 1).
    if (period == 0) {
        nextYear = GetStartYear(ds);
        nextPeriod = GetStartPeriod(ds);
    } else if (period == count) {
        nextYear = year + 1;
        nextPeriod = 1;
    } else {
        nextYear = year;
        nextPeriod = period + 1;
    }
}

void PreviousPeriod(const CDataSource& ds, std::int32_t year, std::int32_t period, std::int32_t& previousYear,
                    std::int32_t& previousPeriod) {
    const std::int32_t count = GetPeriodCount(ds);
    // Nothing comes before period 0, which gives -1, -1. The start period steps back to period 0
    // of its own year. Period 1 of another year goes to the last period of the year before.
    if (period == 0) {
        previousYear = -1;
        previousPeriod = -1;
    } else if (year == GetStartYear(ds) && period == GetStartPeriod(ds)) {
        previousYear = year;
        previousPeriod = 0;
    } else if (period == 1) {
        previousYear = year - 1;
        previousPeriod = count;
    } else {
        previousYear = year;
        previousPeriod = period - 1;
    }
}

void GetCurrentPeriod(const CDataSource& ds, std::int32_t& year, std::int32_t& period) {
    year = LongProfileValue(ds, "CurrentYear", kFA);
    // An FA category not marked closed gives period 0 and leaves CurrentPeriod unread.
    period = IsFAClosed(ds) ? LongProfileValue(ds, "CurrentPeriod", kFA) : 0;
}

Date GetPeriodDate(const CDataSource& ds, std::int32_t year, std::int32_t period, bool start) {
    if (period == 0) period = LongProfileValue(ds, "CurrentPeriod", kFA);
    const std::int32_t count = LongProfileValue(ds, "PeriodCount", kFA);
    const Variant currentYear = GetProfileValue(ds, "CurrentYear", kFA);
    // CurrentYear is converted only when the year is needed, so a bad setting does not fail a call
    // with an explicit year.
    if (year == 0) year = LongSetting(currentYear, kFA, "CurrentYear");
    if (count < period) {
        // Without a positive count the period never comes down into a year.
        if (count < 1)
            throw ComError(automation::errInvalidProcedureCall, CurrentErrorSource(),
                           "Invalid procedure call: the profile setting FA PeriodCount is " +
                               std::to_string(count) + ", so period " + std::to_string(period) +
                               " lies in no year");
        // A period past the count is moved into later years. With a count of 12, period 14 becomes
        // period 2 of year + 1. Periods at or below the count, negative ones included, pass
        // unchanged.
        year += (period - 1) / count;
        period = (period - 1) % count + 1;
    }
    try {
        const automation::ObjectRef service = complus::CreateInCurrentContext(kPeriodService);
        // The last two arguments are by-reference slots that the service fills with the start and
        // end dates. Any error, including the date conversion, leaves with the service frame
        // appended.
        automation::Args args{Variant(ds.Parse().PropsString()), Variant(period), Variant(year),
                              Variant(Date{}), Variant(Date{})};
        service->Invoke("GetPeriodStartEnd", automation::InvokeKind::Method, args);
        return DateOf(start ? args[3] : args[4]);
    } catch (const ComError& e) {
        RaiseWithFrame(e, kPeriodServiceFrame);
    }
}

Date PeriodStartDate(const CDataSource& ds, std::int32_t year, std::int32_t period) {
    return GetPeriodDate(ds, year, period, true);
}

Date CurrentPeriodStartDate(const CDataSource& ds) {
    // Both settings go through the long conversion, so the current period is passed even when FA
    // is not closed; GetCurrentPeriod would give 0 there.
    return PeriodStartDate(ds, LongProfileValue(ds, "CurrentYear", kFA),
                           LongProfileValue(ds, "CurrentPeriod", kFA));
}

std::int32_t PeriodFromDate(const CDataSource& ds, const Date& date, std::int32_t& year) {
    try {
        // The calendar's first and last days are midnights: the date's day is compared, so that
        // a date with a time on a period's last day still falls into that period.
        const Date::Parts parts = date.ToParts();
        const std::string day =
            Date::FromParts({parts.year, parts.month, parts.day}).value_or(date).ToString();
        // No row answers 0 and leaves `year` as the caller set it.
        auto rs = ado::Recordset::New();
        rs->Open(Variant("select FPeriod,FYear from T_PeriodDate where '" + day + "'>=FStartDate and '" +
                         day + "'<=FEndDate"),
                 Variant(ds.Connection()), ado::adOpenStatic, ado::adLockReadOnly);
        if (rs->Eof()) return 0;
        const auto& fields = rs->Fields();
        const std::int32_t period = fields->Item(Variant("FPeriod"))->Value().ToInt32();
        year = fields->Item(Variant("FYear"))->Value().ToInt32();
        rs->Close();
        return period;
    } catch (const ComError& e) {
        RaiseWithFrame(e, kPeriodFromDateFrame);
    }
}

std::int32_t PeriodFromDateProc(const CDataSource& ds, const Date& date, std::int32_t& year) {
    // The procedure's parameters are positional: the date goes in, then two outputs. Index 1 reads
    // the year and index 2 the period.
    auto command = ado::Command::New();
    command->SetActiveConnection(Variant(ds.Connection()));
    command->SetCommandType(ado::adCmdStoredProc);
    command->SetCommandText("sp_PeriodFromDate");
    const auto& parameters = command->Parameters();
    parameters->Append(
        Variant(ado::Command::CreateParameter("", ado::adDBTimeStamp, ado::adParamInput, 0, Variant(date))));
    parameters->Append(Variant(ado::Command::CreateParameter("", ado::adInteger, ado::adParamOutput, 0)));
    parameters->Append(Variant(ado::Command::CreateParameter("", ado::adInteger, ado::adParamOutput, 0)));
    command->Execute();
    year = parameters->Item(Variant(std::int32_t{1}))->Value().ToInt32();
    return parameters->Item(Variant(std::int32_t{2}))->Value().ToInt32();
}

void CacheProfileValue(std::string_view category, std::string_view key, const Variant& value) {
    // Names are lowered, so keys that differ only in case share one entry.
    const std::string categoryName = LowerCase(category);
    const std::string keyName = LowerCase(key);
    const auto group = OpenCacheGroup(std::string(kCachedProfilesGroup)).group;

    // The first caller of a category makes its container. Until it has stored it, the property
    // exists with no value: callers that cache under the same category wait for it here.
    automation::Ref<automation::NamedValues> values;
    {
        // The static mutex serialises creation only within this process. The value itself is set
        // after the lock is released.
        static std::mutex making;
        const std::lock_guard lock(making);
        bool exists = false;
        const auto property = group->CreateProperty(categoryName, exists);
        if (exists) {
            const Variant held = property->Value();
            values = held.As<automation::NamedValues>();
            if (!values)
                throw ComError(automation::errTypeMismatch, CurrentErrorSource(),
                               "Type mismatch: the cached profile property '" + categoryName + "' of " +
                                   std::string(kCachedProfilesGroup) + " holds no NamedValues");
        } else {
            values = automation::NamedValues::New();
            property->PutValue(Variant(values));
        }
    }
    values->SetValue(keyName, value);
}

}  // namespace dozud
