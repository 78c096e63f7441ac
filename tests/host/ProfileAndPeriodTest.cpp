/*
 * Checks SystemProfile's settings lookup, PeriodDate's start and end of a period, and two stored
 * procedures called as ADO commands of type adCmdStoredProc, all against the demo database. Period
 * bounds come back through by-reference arguments on the late-bound call and as a pair on the
 * typed one. Bad input surfaces as a ComError: E_INVALIDARG from PeriodDate, and the procedure's
 * own message through Execute.
 */
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Parameter.h"
#include "automation/ComError.h"
#include "host/PeriodDate.h"
#include "host/SystemProfile.h"

namespace {

using automation::Variant;
using ProfileAndPeriodTest = host_test::SuiteDatabaseTest;

// Builds a date with seconds at zero; value() throws if the parts make no date, which stops the
// test at once.
automation::Date DateOf(int year, int month, int day, int hour = 0, int minute = 0) {
    return automation::Date::FromParts({year, month, day, hour, minute, 0}).value();
}

TEST_F(ProfileAndPeriodTest, ProfileSettingsAsStoredAndNullWhenAbsent) {
    auto profile = std::make_shared<host::SystemProfile>();
    // Settings come back as their stored strings, numeric ones included; an unknown key or
    // category gives Null, not an error.
    EXPECT_EQ(
        profile->Call("GetProfile", {Variant(AdminDescriptor()), Variant("Base"), Variant("AutoNumbers")}),
        Variant("0"));
    EXPECT_EQ(profile->GetProfile(ClerkDescriptor(), "FA", "CurrentYear"), Variant("2024"));
    EXPECT_EQ(profile->GetProfile(ClerkDescriptor(), "GL", "PeriodCount"), Variant("12"));
    EXPECT_TRUE(profile->GetProfile(ClerkDescriptor(), "FA", "NoSuchKey").IsNull());
    EXPECT_TRUE(profile->GetProfile(ClerkDescriptor(), "NoSuchCategory", "CurrentYear").IsNull());
}

TEST_F(ProfileAndPeriodTest, PeriodStartAndEndWrittenIntoTheCallersArguments) {
    auto periods = std::make_shared<host::PeriodDate>();
    // The last two arguments start Empty and are the out-parameters the call fills in place.
    automation::Args args{Variant(AdminDescriptor()), Variant(2), Variant(2024), Variant(), Variant()};
    EXPECT_TRUE(periods->Invoke("GetPeriodStartEnd", automation::InvokeKind::Method, args).ToBool());
    EXPECT_EQ(args[3], Variant(DateOf(2024, 2, 1)));
    // February of a leap year ends on the 29th, at midnight of that day rather than at the start
    // of the next period.
    EXPECT_EQ(args[4], Variant(DateOf(2024, 2, 29)));
    // The typed call gives the same two dates directly as a pair.
    const auto [start, end] = periods->GetPeriodStartEnd(AdminDescriptor(), 12, 2025);
    EXPECT_EQ(start, DateOf(2025, 12, 1));
    EXPECT_EQ(end, DateOf(2025, 12, 31));
}

TEST_F(ProfileAndPeriodTest, APeriodOutsideTheCalendarIsAnError) {
    host::PeriodDate periods;
    // Periods 13 and 0 lie outside a twelve-period year, and the later year is beyond the demo
    // calendar; each must be E_INVALIDARG naming the year.
    for (const auto& [period, year] : {std::pair{13, 2024}, std::pair{1, 2030}, std::pair{0, 2024}}) {
        try {
            periods.GetPeriodStartEnd(AdminDescriptor(), period, year);
            FAIL() << "period " << period << " of " << year << " was found";
        } catch (const automation::ComError& e) {
            EXPECT_EQ(e.Number(), automation::E_INVALIDARG);
            EXPECT_EQ(e.Source(), "PeriodDate.clsPeriodDate");
            EXPECT_NE(e.Description().find(std::to_string(year)), std::string::npos) << e.Description();
        }
    }
}

// The stored procedures as the ledger routines call them: a command of type adCmdStoredProc with
// unnamed parameters.
class StoredProcedureTest : public host_test::SuiteDatabaseTest {
protected:
    // Each command opens its own connection from the string and names the procedure; its
    // parameters are positional, so their order matters.
    automation::Ref<ado::Command> Procedure(const std::string& name) {
        auto command = ado::Command::New();
        command->SetActiveConnection(Variant(ConnectString()));
        command->SetCommandType(ado::adCmdStoredProc);
        command->SetCommandText(name);
        return command;
    }

    std::pair<std::int32_t, std::int32_t> PeriodFromDate(const automation::Date& date) {
        auto command = Procedure("sp_PeriodFromDate");
        auto p = command->Parameters();
        // One input date, then two output integers read back at positions 1 and 2 after Execute:
        // year, then period.
        p->Append(Variant(
            ado::Command::CreateParameter("", ado::adDBTimeStamp, ado::adParamInput, 0, Variant(date))));
        p->Append(Variant(ado::Command::CreateParameter("", ado::adInteger, ado::adParamOutput, 0)));
        p->Append(Variant(ado::Command::CreateParameter("", ado::adInteger, ado::adParamOutput, 0)));
        command->Execute();
        return {p->Item(Variant(1))->Value().ToInt32(), p->Item(Variant(2))->Value().ToInt32()};
    }

    std::int32_t ObjectInUsed(std::int32_t type, std::int32_t id) {
        auto command = Procedure("sp_ObjectInUsed");
        auto p = command->Parameters();
        // The return-value parameter must come first, at position 0, ahead of the two inputs.
        p->Append(Variant(ado::Command::CreateParameter("", ado::adInteger, ado::adParamReturnValue, 0)));
        p->Append(
            Variant(ado::Command::CreateParameter("", ado::adInteger, ado::adParamInput, 0, Variant(type))));
        p->Append(
            Variant(ado::Command::CreateParameter("", ado::adInteger, ado::adParamInput, 0, Variant(id))));
        command->Execute();
        return p->Item(Variant(0))->Value().ToInt32();
    }
};

TEST_F(StoredProcedureTest, PeriodFromDateFindsThePeriodWhoseDaysHoldTheDate) {
    using Result = std::pair<std::int32_t, std::int32_t>;
    EXPECT_EQ(PeriodFromDate(DateOf(2024, 2, 1)), Result(2024, 2));
    // Any time during the last day still belongs to that day's period.
    EXPECT_EQ(PeriodFromDate(DateOf(2024, 2, 29, 15, 30)), Result(2024, 2));  // the last day, afternoon
    EXPECT_EQ(PeriodFromDate(DateOf(2023, 12, 31, 23, 59)), Result(2023, 12));
    EXPECT_EQ(PeriodFromDate(DateOf(2025, 6, 15)), Result(2025, 6));
    // Dates before the first period or after the last give 0, 0 instead of an error.
    EXPECT_EQ(PeriodFromDate(DateOf(2022, 12, 31)), Result(0, 0));
    EXPECT_EQ(PeriodFromDate(DateOf(2026, 1, 1)), Result(0, 0));
}

TEST_F(StoredProcedureTest, ObjectInUsedAnswersByObjectType) {
    struct Case {
        std::int32_t type, id, used;
    };
    for (const Case& c : {Case{1, 8, 1},     // a category with a card
                          Case{1, 3, 1},     // a category with sub-categories only
                          Case{1, 16, 0},    // an empty leaf category
                          Case{2, 2, 1},     // an item class with items
                          Case{2, 0, 0},     // the class "*"
                          Case{3, 202, 1},   // an item with sub-items
                          Case{3, 302, 1},   // an item in a combination
                          Case{3, 304, 0},   // an unused item
                          Case{4, 4, 1},     // an account with sub-accounts
                          Case{4, 1, 0},     // a detail account
                          Case{5, 9, 1},     // a change mode used by a change
                          Case{5, 7, 0}}) {  // an unused change mode
        // The message names the failing type and object, since the loop would otherwise hide which
        // case broke.
        EXPECT_EQ(ObjectInUsed(c.type, c.id), c.used) << "type " << c.type << ", object " << c.id;
    }
}

TEST_F(StoredProcedureTest, ObjectInUsedRefusesAnUnknownType) {
    try {
        // An unknown type is an error raised inside the procedure, surfaced by Execute as a
        // ComError carrying its text.
        ObjectInUsed(42, 1);
        FAIL() << "object type 42 was answered";
    } catch (const automation::ComError& e) {
        EXPECT_NE(e.Description().find("unknown object type 42"), std::string::npos) << e.Description();
    }
}

}  // namespace
