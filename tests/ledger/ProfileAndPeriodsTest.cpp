// Profile settings and the accounting calendar as the ledger routines read them, on the demo
// company: fixed assets start in period 1 of 2024, stand in period 6 of 2024 (closed), the
// calendar runs from 2023 to 2025 in calendar months.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ComponentCalls.h"
#include "RaisedBy.h"
#include "ado/StatementTrace.h"
#include "automation/ComError.h"
#include "automation/NamedValues.h"
#include "complus/Activation.h"
#include "complus/SharedProperty.h"
#include "complus/SharedPropertyGroup.h"
#include "complus/SharedPropertyGroupManager.h"
#include "data/CDataSource.h"
#include "frame/CParse.h"
#include "ledger/ProfileAndPeriods.h"

namespace {

using automation::Date;
using automation::Variant;
using testsupport::RaisedBy;

// Seconds are always 0; minutes are enough here, as in the 15:30 afternoon of a period's last day.
Date DateOf(int year, int month, int day, int hour = 0, int minute = 0) {
    return Date::FromParts({year, month, day, hour, minute, 0}).value();
}

// A data source bound to the demo company, as a ledger module hands it over.
class ProfileAndPeriodsTest : public carditemtest::DemoCompanyTest {
  protected:
    // The base set-up runs first. Then ds is bound through a CParse object filled from Dsn(), so
    // the routines under test read the same rows that db changes in each test.
    void SetUp() override {
        DemoCompanyTest::SetUp();
        auto parser = std::make_shared<dozud::CParse>();
        parser->ParseString(Dsn());
        ds.SetParseObject(parser);
    }

    // Stores a setting (replacing the one there); nullopt removes it.
    void SetProfile(const std::string& category, const std::string& key,
                    std::optional<std::string> value) const {
        // Deleting before inserting keeps at most one row per category and key, so a read can't
        // meet an older value. With nullopt only the delete runs, and the setting is then absent.
        db->Run("delete from t_SystemProfile where FCategory='" + category + "' and FKey='" + key + "'");
        if (value)
            db->Run("insert into t_SystemProfile (FCategory, FKey, FValue) values ('" + category + "','" +
                    key + "','" + *value + "')");
    }

    // Bound in SetUp, so it is usable only from there on.
    dozud::CDataSource ds;
};

// A stored value comes back as the text in FValue ("2024"), never converted to the default's type.
// The default is used only when no row matches: a Missing default then gives an empty text, and an
// integer default comes back as that integer. A row whose FValue is NULL answers Null even when a
// default is given.
TEST_F(ProfileAndPeriodsTest, ProfileValueAsStoredOrTheDefault) {
    // This row has no value; the "Empty" case reads it.
    db->Run("insert into t_SystemProfile (FCategory, FKey, FValue) values ('FA','Empty',NULL)");
    struct Case {
        const char* key;
        const char* category;
        Variant vDefault;
        Variant expected;
    };
    const Case cases[] = {
        {"CurrentYear", "FA", Variant::Missing(), Variant("2024")},
        {"CurrentYear", "FA", Variant(std::int32_t{1999}),
         Variant("2024")},  // a stored value beats the default
        {"NoSuchKey", "FA", Variant::Missing(), Variant("")},
        {"NoSuchKey", "FA", Variant(std::int32_t{7}), Variant(std::int32_t{7})},
        {"CurrentYear", "GL", Variant::Missing(), Variant("2024")},
        {"StartYear", "GL", Variant::Missing(), Variant("2023")},                 // the category counts
        {"Empty", "FA", Variant("x"), Variant::Null()},                           // a row without a value
        {"CurrentYear", "FA' or FCategory<>'", Variant::Missing(), Variant("")},  // bound, not written in
    };
    for (const Case& c : cases) {
        const Variant value = dozud::GetProfileValue(ds, c.key, c.category, c.vDefault);
        // The type is checked on its own, so each case fixes whether the answer is text, Null or
        // the integer default, and not only its value.
        EXPECT_EQ(value.Type(), c.expected.Type()) << c.category << " " << c.key;
        EXPECT_EQ(value, c.expected) << c.category << " " << c.key;
    }
}

// The three routines' statements are recorded exactly as sent. GetProfileValue uses placeholders.
// GetDeprRateScale writes its category and key into the text. PeriodFromDate writes the date into
// the text without its time.
TEST_F(ProfileAndPeriodsTest, StatementsAsSent) {
    ado::TraceScope trace;
    dozud::GetProfileValue(ds, "CurrentYear", "FA");
    dozud::GetDeprRateScale(ds);
    std::int32_t year = 0;
    dozud::PeriodFromDate(ds, DateOf(2024, 2, 29, 15, 30), year);
    std::vector<ado::TracedStatement> statements;  // without the settings of new connections
    for (const auto& statement : trace.Statements())
        if (!statement.Sent.starts_with("SET ")) statements.push_back(statement);
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[0].Sent, "Select FValue From t_SystemProfile Where FCategory = ? And FKey = ?");
    // The parameters follow the placeholders: category first, then key. That is the reverse of
    // GetProfileValue's argument order, which is key and then category.
    EXPECT_EQ(statements[0].Parameters, (std::vector<Variant>{Variant("FA"), Variant("CurrentYear")}));
    EXPECT_EQ(statements[1].Sent,
              "SELECT FValue From t_SystemProfile Where FCategory='FA' and FKey='DeprRateScale'");
    // The date goes in as '2024-02-29' with its 15:30 dropped, so comparing it with FEndDate still
    // takes in the whole last day.
    EXPECT_EQ(
        statements[2].Sent,
        "select FPeriod,FYear from T_PeriodDate where '2024-02-29'>=FStartDate and '2024-02-29'<=FEndDate");
}

// These are the demo company's values: start 2024/1, 12 periods, PeriodDates as the text "1",
// closed, and scale 4. The values changed below are read back at once, so nothing from the first
// reads is held over on ds.
TEST_F(ProfileAndPeriodsTest, CalendarSettingsOfTheDemoCompany) {
    EXPECT_EQ(dozud::GetStartYear(ds), 2024);
    EXPECT_EQ(dozud::GetStartPeriod(ds), 1);
    EXPECT_EQ(dozud::GetPeriodCount(ds), 12);
    EXPECT_EQ(dozud::GetPeriodDates(ds), "1");
    EXPECT_TRUE(dozud::IsFAClosed(ds));
    EXPECT_EQ(dozud::GetDeprRateScale(ds), 4);

    // PeriodCount is stored under GL, while DeprRateScale and StartYear are stored under FA.
    SetProfile("GL", "PeriodCount", "13");
    SetProfile("FA", "DeprRateScale", "6");
    SetProfile("FA", "StartYear", "2023");
    EXPECT_EQ(dozud::GetPeriodCount(ds), 13);
    EXPECT_EQ(dozud::GetDeprRateScale(ds), 6);
    EXPECT_EQ(dozud::GetStartYear(ds), 2023);
}

// With each setting deleted, the routines fall back to 12 periods, scale 2, an empty text and not
// closed. None of them raises, unlike an absent StartYear.
TEST_F(ProfileAndPeriodsTest, AbsentSettingsTakeTheirDefaults) {
    SetProfile("GL", "PeriodCount", std::nullopt);
    SetProfile("FA", "DeprRateScale", std::nullopt);
    SetProfile("GL", "PeriodDates", std::nullopt);
    SetProfile("FA", "Closed", std::nullopt);
    EXPECT_EQ(dozud::GetPeriodCount(ds), 12);
    EXPECT_EQ(dozud::GetDeprRateScale(ds), 2);
    EXPECT_EQ(dozud::GetPeriodDates(ds), "");
    EXPECT_FALSE(dozud::IsFAClosed(ds));
}

// Per the cases, the setting counts as closed only when its leading number, after any spaces or a
// plus sign, equals 1. Trailing text is ignored, "11" and "0.1" do not count, and empty or
// non-numeric text is not closed.
TEST_F(ProfileAndPeriodsTest, ClosedIsTheNumberOneAtTheStartOfTheSetting) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true},   {" 1.0", true}, {"1 (closed)", true}, {"+1", true}, {"0", false},   {"2", false},
        {"11", false}, {"0.1", false}, {"-1", false},        {"", false},  {"yes", false},
    };
    for (const auto& [text, closed] : cases) {
        SetProfile("FA", "Closed", text);
        EXPECT_EQ(dozud::IsFAClosed(ds), closed) << "'" << text << "'";
    }
    // A row whose value is NULL reads as not closed, the same as an absent row.
    db->Run("update t_SystemProfile set FValue=NULL where FCategory='FA' and FKey='Closed'");
    EXPECT_FALSE(dozud::IsFAClosed(ds));
}

// StartYear has no default. If it is absent or not a number, the call raises a type mismatch. If
// it is a number too large for 32 bits, it raises an overflow. In both cases the description names
// "FA StartYear". DeprRateScale has a default of 2 when absent, yet text that is not a number
// still raises.
TEST_F(ProfileAndPeriodsTest, ANumberSettingThatIsNoNumberIsRaisedNamingIt) {
    struct Case {
        std::optional<std::string> stored;
        std::int32_t number;
    };
    // 99999999999 is above 2147483647, the largest 32-bit value, which is why it overflows instead
    // of mismatching.
    const Case cases[] = {{std::nullopt, automation::errTypeMismatch},
                          {"abc", automation::errTypeMismatch},
                          {"99999999999", automation::errOverflow}};
    for (const Case& c : cases) {
        SetProfile("FA", "StartYear", c.stored);
        const auto e = RaisedBy([&] { dozud::GetStartYear(ds); });
        EXPECT_EQ(e.Number(), c.number) << c.stored.value_or("(absent)");
        EXPECT_NE(e.Description().find("FA StartYear"), std::string::npos) << e.Description();
    }
    SetProfile("FA", "DeprRateScale", "many");
    EXPECT_EQ(RaisedBy([&] { dozud::GetDeprRateScale(ds); }).Number(), automation::errTypeMismatch);
}

// With StartPeriod 4, only the start year 2024 begins at period 4. Both the later 2025 and the
// earlier 2023 begin at period 1.
TEST_F(ProfileAndPeriodsTest, FirstPeriodOfAYearIsTheStartPeriodOnlyInTheStartYear) {
    SetProfile("FA", "StartPeriod", "4");
    EXPECT_EQ(dozud::FirstPeriodOfYear(ds, 2024), 4);
    EXPECT_EQ(dozud::FirstPeriodOfYear(ds, 2025), 1);
    EXPECT_EQ(dozud::FirstPeriodOfYear(ds, 2023), 1);
}

// Stepping forward and back through the periods; fixed assets start in period 4 of 2024 here.
TEST_F(ProfileAndPeriodsTest, NextAndPreviousPeriod) {
    SetProfile("FA", "StartPeriod", "4");
    struct Case {
        const char* periodCount;
        std::int32_t year, period;
        std::int32_t nextYear, nextPeriod;
        std::int32_t previousYear, previousPeriod;
    };
    // Period 0 stands before the start period. In the start year 2024, stepping back from 4 gives
    // 0, and stepping forward from 0 in any year gives 2024/4, as 2030/0 shows. Nothing comes
    // before 0, so the answer is -1/-1. From period 1 of 2024 the step back goes to 2023/12,
    // because only period 4 has 0 before it. With 13 periods, 12 steps to 13, and 13 steps to the
    // next year's period 1.
    const Case cases[] = {
        {"12", 2024, 6, 2024, 7, 2024, 5},
        {"12", 2024, 12, 2025, 1, 2024, 11},
        {"12", 2025, 1, 2025, 2, 2024, 12},
        {"12", 2024, 4, 2024, 5, 2024, 0},  // the start period: period 0 comes before it
        {"12", 2025, 4, 2025, 5, 2025, 3},  // the start period's number in another year
        {"12", 2024, 1, 2024, 2, 2023, 12},
        {"12", 2024, 0, 2024, 4, -1, -1},  // period 0: after it the start period, before it nothing
        {"12", 2030, 0, 2024, 4, -1, -1},
        {"13", 2024, 12, 2024, 13, 2024, 11},
        {"13", 2024, 13, 2025, 1, 2024, 12},
        {"13", 2025, 1, 2025, 2, 2024, 13},
    };
    for (const Case& c : cases) {
        // The count is read again on each call, so changing it between cases takes effect at once.
        SetProfile("GL", "PeriodCount", c.periodCount);
        std::int32_t year = 0;
        std::int32_t period = 0;
        // year and period are outputs only. Each call overwrites both of them, so the values left
        // by NextPeriod can't leak into the PreviousPeriod check.
        dozud::NextPeriod(ds, c.year, c.period, year, period);
        EXPECT_EQ(std::make_pair(year, period), std::make_pair(c.nextYear, c.nextPeriod))
            << "after " << c.year << "/" << c.period << " of " << c.periodCount;
        dozud::PreviousPeriod(ds, c.year, c.period, year, period);
        EXPECT_EQ(std::make_pair(year, period), std::make_pair(c.previousYear, c.previousPeriod))
            << "before " << c.year << "/" << c.period << " of " << c.periodCount;
    }
}

// The demo stands at 2024/6 with fixed assets closed. Once Closed is "0", the year stays 2024 but
// the period becomes 0.
TEST_F(ProfileAndPeriodsTest, CurrentPeriodCountsOnlyWhenClosed) {
    std::int32_t year = 0;
    std::int32_t period = 0;
    dozud::GetCurrentPeriod(ds, year, period);
    EXPECT_EQ(std::make_pair(year, period), std::make_pair(2024, 6));
    SetProfile("FA", "Closed", "0");
    dozud::GetCurrentPeriod(ds, year, period);
    EXPECT_EQ(std::make_pair(year, period), std::make_pair(2024, 0));
}

// true asks GetPeriodDate for the start date and false for the end date. Year 0 means the current
// year, 2024. Period 0 means the current period's number, 6, even in another year. A period beyond
// the count carries into later years: with 12 periods, 2024/14 becomes 14−12 = 2 of 2025, and
// 2023/36 becomes 36−12−12 = 12 of 2025.
TEST_F(ProfileAndPeriodsTest, PeriodDatesFromThePeriodService) {
    struct Case {
        std::int32_t year, period;
        Date start, end;
    };
    const Case cases[] = {
        {2024, 2, DateOf(2024, 2, 1), DateOf(2024, 2, 29)},
        {2025, 12, DateOf(2025, 12, 1), DateOf(2025, 12, 31)},
        {0, 0, DateOf(2024, 6, 1), DateOf(2024, 6, 30)},      // the current period
        {2023, 0, DateOf(2023, 6, 1), DateOf(2023, 6, 30)},   // the current period's number in 2023
        {0, 3, DateOf(2024, 3, 1), DateOf(2024, 3, 31)},      // of the current year
        {2024, 14, DateOf(2025, 2, 1), DateOf(2025, 2, 28)},  // beyond the year: into the next
        {2023, 36, DateOf(2025, 12, 1), DateOf(2025, 12, 31)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dozud::GetPeriodDate(ds, c.year, c.period, true), c.start) << c.year << "/" << c.period;
        EXPECT_EQ(dozud::GetPeriodDate(ds, c.year, c.period, false), c.end) << c.year << "/" << c.period;
    }
    EXPECT_EQ(dozud::PeriodStartDate(ds, 2025, 3), DateOf(2025, 3, 1));
    EXPECT_EQ(dozud::CurrentPeriodStartDate(ds), DateOf(2024, 6, 1));

    // The fixed-assets count decides where a period runs over, not the general ledger's.
    SetProfile("FA", "PeriodCount", "6");
    SetProfile("GL", "PeriodCount", "12");
    EXPECT_EQ(dozud::PeriodStartDate(ds, 2024, 8), DateOf(2025, 2, 1));
}

// 2030 lies outside the 2023–2025 calendar. The error keeps E_INVALIDARG, Source names the period
// service's class and method, and the description mentions the year.
TEST_F(ProfileAndPeriodsTest, PeriodServiceErrorsNameTheService) {
    const auto e = RaisedBy([&] { dozud::PeriodStartDate(ds, 2030, 1); });
    EXPECT_EQ(e.Number(), automation::E_INVALIDARG);
    EXPECT_EQ(e.Source(), "PeriodDate.clsPeriodDate   clsPeriodDate::GetPeriodStartEnd()");
    EXPECT_NE(e.Description().find("2030"), std::string::npos) << e.Description();
}

// With a count of 0 or below, even period 3 counts as beyond the year and cannot be placed. The
// error names the FA PeriodCount setting.
TEST_F(ProfileAndPeriodsTest, APeriodCountBelowOneCannotPlaceAPeriodBeyondIt) {
    for (const char* count : {"0", "-12"}) {
        SetProfile("FA", "PeriodCount", count);
        const auto e = RaisedBy([&] { dozud::PeriodStartDate(ds, 2024, 3); });
        EXPECT_EQ(e.Number(), automation::errInvalidProcedureCall) << count;
        EXPECT_NE(e.Description().find("FA PeriodCount"), std::string::npos) << e.Description();
    }
}

// Both ways of finding a date's period agree; only the answer for a date outside the calendar
// differs: the query leaves the caller's year, the procedure answers year 0.
TEST_F(ProfileAndPeriodsTest, PeriodOfADate) {
    struct Case {
        Date date;
        std::int32_t year, period;
    };
    // The cases cover a period's first day, its last day with and without a time, and the first
    // and last minutes of the calendar.
    const Case cases[] = {
        {DateOf(2024, 2, 1), 2024, 2},           // a period's first day
        {DateOf(2024, 2, 29), 2024, 2},          // its last day
        {DateOf(2024, 2, 29, 15, 30), 2024, 2},  // the last day's afternoon
        {DateOf(2023, 1, 1, 0, 1), 2023, 1},    {DateOf(2025, 12, 31, 23, 59), 2025, 12},
        {DateOf(2024, 7, 15, 8, 0), 2024, 7},
    };
    for (const Case& c : cases) {
        // The preset of -5 shows that a found period also overwrites the year.
        std::int32_t year = -5;
        EXPECT_EQ(dozud::PeriodFromDate(ds, c.date, year), c.period) << c.date.ToString();
        EXPECT_EQ(year, c.year) << c.date.ToString();
        year = -5;
        EXPECT_EQ(dozud::PeriodFromDateProc(ds, c.date, year), c.period) << c.date.ToString();
        EXPECT_EQ(year, c.year) << c.date.ToString();
    }
    // These dates lie just before and just after the calendar. Both routines answer period 0.
    // PeriodFromDate leaves the year at 1234, while PeriodFromDateProc sets it to 0.
    for (const Date& outside : {DateOf(2022, 12, 31, 23, 59), DateOf(2026, 1, 1)}) {
        std::int32_t year = 1234;
        EXPECT_EQ(dozud::PeriodFromDate(ds, outside, year), 0) << outside.ToString();
        EXPECT_EQ(year, 1234);
        EXPECT_EQ(dozud::PeriodFromDateProc(ds, outside, year), 0) << outside.ToString();
        EXPECT_EQ(year, 0);
    }
}

TEST_F(ProfileAndPeriodsTest, PeriodFromDateErrorsNameTheRoutine) {
    // Without T_PeriodDate, the query of PeriodFromDate fails, and its error passes up through the
    // routine.
    testsupport::ScratchDatabase empty;  // no calendar table
    auto parser = std::make_shared<dozud::CParse>();
    parser->ParseString(carditemtest::Descriptor(empty));
    dozud::CDataSource bare;
    bare.SetParseObject(parser);
    std::int32_t year = 0;
    const auto e = RaisedBy([&] { dozud::PeriodFromDate(bare, DateOf(2024, 1, 1), year); });
    EXPECT_NE(e.Number(), 0);
    // Source ends with three spaces and the routine's name, with more text before it, so the
    // error's source carries more than this routine alone.
    EXPECT_TRUE(e.Source().ends_with("   Globals::PeriodFromDate()")) << e.Source();
    EXPECT_GT(e.Source().size(), std::string_view("   Globals::PeriodFromDate()").size()) << e.Source();
}

// The cached profiles live in the process-wide group: each test caches under categories of its own.
automation::Ref<complus::SharedPropertyGroup> CachedProfiles() {
    // The manager is created by its ProgId and cast to its own type to reach Group. The group
    // named kCachedProfilesGroup is shared across the process, so each test caches under its own
    // categories.
    const auto manager = std::dynamic_pointer_cast<complus::SharedPropertyGroupManager>(
        complus::CreateObject(complus::kSharedPropertyGroupManagerProgId));
    return manager->Group(std::string(dozud::kCachedProfilesGroup));
}

automation::Ref<automation::NamedValues> CachedCategory(const std::string& property) {
    // The property is named by the lower-case category, and its value is read as a NamedValues
    // container. Callers check the result with ASSERT_TRUE before using it.
    return CachedProfiles()->Property(property)->Value().As<automation::NamedValues>();
}

// Category and key are stored in lower case. Names keep the order of their first insertion,
// counted from 1. A later value under another spelling replaces the entry instead of adding one.
// The group locks on each set and get, and lives as long as the process.
TEST(CacheProfileValueTest, KeptUnderLowerCaseNamesAndReplacedWhateverTheSpelling) {
    dozud::CacheProfileValue("FA", "CurrentYear", Variant(std::int32_t{2024}));
    const auto group = CachedProfiles();
    EXPECT_EQ(group->IsolationMode(), complus::LockSetGet);
    EXPECT_EQ(group->ReleaseMode(), complus::Process);
    const auto values = CachedCategory("fa");
    ASSERT_TRUE(values);
    ASSERT_EQ(values->Count(), 1);
    EXPECT_EQ(values->Name(1), "currentyear");
    EXPECT_EQ(values->Value("currentyear"), Variant(std::int32_t{2024}));
    bool exists = true;
    // CreateProperty reports whether the property was already there. false shows the category was
    // stored only as "fa".
    group->CreateProperty("FA", exists);  // the category as given names no property
    EXPECT_FALSE(exists);

    dozud::CacheProfileValue("fa", "CURRENTYEAR", Variant("2025"));
    dozud::CacheProfileValue("Fa", "CurrentPeriod", Variant(std::int32_t{3}));
    // This is the same container reference, so later calls fill the container already stored
    // instead of replacing it.
    EXPECT_EQ(CachedCategory("fa"), values);  // the same container, filled further
    ASSERT_EQ(values->Count(), 2);
    EXPECT_EQ(values->Name(1), "currentyear");
    EXPECT_EQ(values->Value("currentyear"), Variant("2025"));
    EXPECT_EQ(values->Name(2), "currentperiod");
}

// Letters beyond A-Z have a case as well: one entry whatever their spelling.
TEST(CacheProfileValueTest, NamesOfAnyAlphabetAreKeptInLowerCase) {
    // German, Greek and Cyrillic names are lowered too. ΣΤΑΘΜΗ and σταθμη make one entry, which
    // keeps the second call's value, 2. ПериодЫ is stored as периоды.
    dozud::CacheProfileValue("ÄNDERUNG", "ΣΤΑΘΜΗ", Variant(std::int32_t{1}));
    dozud::CacheProfileValue("Änderung", "σταθμη", Variant(std::int32_t{2}));
    dozud::CacheProfileValue("änderung", "ПериодЫ", Variant(std::int32_t{3}));
    const auto values = CachedCategory("änderung");
    ASSERT_TRUE(values);
    ASSERT_EQ(values->Count(), 2);
    EXPECT_EQ(values->Name(1), "σταθμη");
    EXPECT_EQ(values->Value("σταθμη"), Variant(std::int32_t{2}));
    EXPECT_EQ(values->Name(2), "периоды");
    bool exists = true;
    CachedProfiles()->CreateProperty("Änderung", exists);
    EXPECT_FALSE(exists);
}

// Eight threads cache 25 distinct keys each under a category that doesn't exist yet. No call may
// throw, and all 8 × 25 = 200 keys must end up in one container, with none lost to a second
// container made by a racing thread.
TEST(CacheProfileValueTest, ThreadsCachingOneNewCategoryShareOneContainer) {
    constexpr int kThreads = 8;
    constexpr int kKeys = 25;
    std::atomic<bool> go{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int k = 0; k < kKeys; ++k) {
                try {
                    dozud::CacheProfileValue("Race", "K" + std::to_string(t) + "_" + std::to_string(k),
                                             Variant(std::int32_t{t * 100 + k}));
                } catch (...) {
                    ++failures;
                }
            }
        });
    go = true;
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    const auto values = CachedCategory("race");
    ASSERT_TRUE(values);
    EXPECT_EQ(values->Count(), kThreads * kKeys);
    // Thread 7's key 24 holds 7 × 100 + 24 = 724.
    EXPECT_EQ(values->Value("k7_24"), Variant(std::int32_t{724}));
}

TEST(CacheProfileValueTest, APropertyHoldingSomethingElseIsRefused) {
    dozud::CacheProfileValue("Spoilt", "Seed", Variant(std::int32_t{1}));
    // The container in the property is replaced by plain text.
    CachedProfiles()->Property("spoilt")->PutValue(Variant("not a container"));
    // Caching under that category then raises a type mismatch whose description names the
    // lower-case property "spoilt".
    const auto e = RaisedBy([] { dozud::CacheProfileValue("Spoilt", "Key", Variant(std::int32_t{2})); });
    EXPECT_EQ(e.Number(), automation::errTypeMismatch);
    EXPECT_NE(e.Description().find("spoilt"), std::string::npos) << e.Description();
}

}  // namespace
