/*
 * Checks the Date type in both directions; its serial counts days from 1899-12-30 and holds the
 * time of day as a fraction. FromParts and Parse build serials, and ToParts and ToString take them
 * apart. FromParts carries out-of-range fields into the next unit, while Parse refuses impossible
 * text, and both accept only years 100 to 9999. The last test ties the directions together by
 * parsing ToString's output back to the same serial.
 */
#include <gtest/gtest.h>

#include <string>

#include "automation/Date.h"

using namespace automation;

namespace {

// One hour and one second as fractions of a day, the unit of a serial.
constexpr double kHour = 1.0 / 24;
constexpr double kSecond = 1.0 / 86400;

// Renders the parts as unpadded y-m-d h:m:s, used only in failure messages.
std::string ShowParts(const Date::Parts& p) {
    return std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(p.day) + " " +
           std::to_string(p.hour) + ":" + std::to_string(p.minute) + ":" + std::to_string(p.second);
}

}  // namespace

// For negative serials the whole part is the day and the fraction is the time, and both carry the
// sign. 1899-12-29 is day -1 and 06:00 is 0.25, giving -1.25, while 18:00 gives -1.75. As a carry
// example, 12:90 becomes 13:30, so the serial is 45352 plus 13.5 hours.
TEST(Date, FromPartsCountsDaysFromTheEpochAndCarriesForward) {
    struct Case {
        Date::Parts parts;
        double serial;
    } cases[] = {
        {{1899, 12, 30}, 0},
        {{2024, 3, 1}, 45352},
        {{2024, 3, 1, 12, 0, 0}, 45352.5},
        {{1800, 1, 1}, -36522},
        {{100, 1, 1}, -657434},
        {{9999, 12, 31, 23, 59, 59}, 2958465 + 86399 * kSecond},
        // Before the epoch the time still counts forward from the day's midnight.
        {{1899, 12, 29, 6, 0, 0}, -1.25},
        {{1899, 12, 29, 18, 0, 0}, -1.75},
        // Impossible days, months and times carry into the next (or previous) unit.
        {{2023, 2, 29}, 44986},  // 2023-03-01
        {{2024, 2, 29}, 45351},  // a real leap day stays
        {{2024, 13, 1}, 45658},  // 2025-01-01
        {{2024, 0, 1}, 45261},   // 2023-12-01
        {{2024, 3, 0}, 45351},   // 2024-02-29
        {{2024, 1, 32}, 45323},  // 2024-02-01
        {{2024, 3, 1, 24, 0, 0}, 45353},
        {{2024, 3, 1, -6, 0, 0}, 45351.75},
        {{2024, 3, 1, 12, 90, 0}, 45352 + 13.5 * kHour},
    };
    for (const auto& c : cases) {
        const auto date = Date::FromParts(c.parts);
        ASSERT_TRUE(date) << ShowParts(c.parts);
        EXPECT_NEAR(date->serial, c.serial, 1e-9) << ShowParts(c.parts);
    }
}

// The year check applies after carrying. Hour 24 on 9999-12-31 and month 13 of 9999 both roll into
// year 10000, and day 0 of January 100 rolls back into 99. Two billion days from 2024 lands far
// past 9999.
TEST(Date, FromPartsRejectsYearsOutside100To9999) {
    const Date::Parts outside[] = {
        {99, 12, 31}, {10000, 1, 1}, {9999, 12, 31, 24, 0, 0},
        {100, 1, 0},  {9999, 13, 1}, {2024, 1, 2'000'000'000},
    };
    for (const auto& p : outside) EXPECT_FALSE(Date::FromParts(p)) << ShowParts(p);
}

// The fraction is rounded to the nearest second, and rounding up at the end of a day moves forward
// in time. -1.999999999 is day -1 at nearly 24:00, so it rounds to midnight of day 0, 1899-12-30.
TEST(Date, ToPartsSplitsSerialsAndRoundsToTheSecond) {
    struct Case {
        double serial;
        Date::Parts parts;
    } cases[] = {
        {0, {1899, 12, 30, 0, 0, 0}},
        {45352.5, {2024, 3, 1, 12, 0, 0}},
        {-1.25, {1899, 12, 29, 6, 0, 0}},
        {-0.5, {1899, 12, 30, 12, 0, 0}},  // the integer part of -0.5 is day 0
        {-36522, {1800, 1, 1, 0, 0, 0}},
        {45352 + 0.4 * kSecond, {2024, 3, 1, 0, 0, 0}},
        {45352 + 59.6 * kSecond, {2024, 3, 1, 0, 1, 0}},
        {45352.999999999, {2024, 3, 2, 0, 0, 0}},  // the last instant rounds into the next day
        {-1.999999999, {1899, 12, 30, 0, 0, 0}},
        {2958465 + 86399 * kSecond, {9999, 12, 31, 23, 59, 59}},
    };
    for (const auto& c : cases) {
        const auto p = Date{c.serial}.ToParts();
        EXPECT_EQ(ShowParts(p), ShowParts(c.parts)) << c.serial;
    }
}

// A midnight time is left out, any other time is shown as hh:mm:ss, and the year is zero-padded to
// four digits, as 0100 shows.
TEST(Date, ToStringIsIsoWithoutAMidnightTime) {
    struct Case {
        double serial;
        const char* text;
    } cases[] = {
        {0, "1899-12-30"},
        {45352, "2024-03-01"},
        {45352.5, "2024-03-01 12:00:00"},
        {45352 + (13 * 3600 + 45 * 60 + 7) * kSecond, "2024-03-01 13:45:07"},
        {-1.25, "1899-12-29 06:00:00"},
        {-657434, "0100-01-01"},
    };
    for (const auto& c : cases) EXPECT_EQ(Date{c.serial}.ToString(), c.text) << c.serial;
}

// Accepts ISO, slash and dash forms (month before day when the year comes last), named months
// before or after the day, 12-hour times, fractional seconds and surrounding spaces. 12:00 AM is
// midnight and 12:30 pm is 12.5 hours, while "1/1/30" reads as 1930 and "1/1/29" as 2029.
TEST(Date, ParseAcceptsCommonForms) {
    const double t1345 = (13 * 3600 + 45 * 60) * kSecond;
    struct Case {
        const char* text;
        double serial;
    } cases[] = {
        {"2024-03-01", 45352},
        {"  2024-03-01  ", 45352},
        {"2024-03-01 13:45:00", 45352 + t1345},
        {"2024-03-01T13:45:00", 45352 + t1345},
        {"2024-03-01 13:45", 45352 + t1345},
        {"2024-03-01 13:45:00.5", 45352 + t1345 + 0.5 * kSecond},
        {"2024-3-1", 45352},
        {"2024/3/1", 45352},
        {"3/1/2024", 45352},
        {"03-01-2024", 45352},
        {"1-Mar-2024", 45352},
        {"01-MAR-24", 45352},
        {"1 March 2024", 45352},
        {"March 1, 2024", 45352},
        {"mar 1 2024", 45352},
        {"3/1/2024 1:45 PM", 45352 + t1345},
        {"3/1/2024 12:00 AM", 45352},
        {"3/1/2024 12:30 pm", 45352 + 12.5 * kHour},
        {"1899-12-29 06:00", -1.25},
        {"1/1/30", 10959},  // two-digit years fall in 1930..2029
        {"1/1/29", 47119},
        {"13:45", t1345},  // a time alone lies on the epoch's day
        {"2024-02-29", 45351},
    };
    for (const auto& c : cases) {
        const auto date = Date::Parse(c.text);
        ASSERT_TRUE(date) << c.text;
        EXPECT_NEAR(date->serial, c.serial, 1e-9) << c.text;
    }
}

// Unlike FromParts, Parse does not carry: a day past the month's end, month 0 or 13, hour 24 and
// minute or second 60 all fail. Hours 13 and 0 are refused with AM or PM. Partial times and
// trailing words are refused, a bare number is not read as a serial, and the separators within a
// date must match.
TEST(Date, ParseRejectsImpossibleOrUnknownText) {
    const char* texts[] = {
        "",
        "   ",
        "2024-02-30",
        "2023-02-29",
        "2024-13-01",
        "2024-00-10",
        "2024-03-01 24:00",
        "2024-03-01 13:60",
        "2024-03-01 13:45:60",
        "13:45 PM",
        "0:30 AM",
        "2024-03-01T",
        "2024-03-01 13",
        "Mar 2024",
        "31-Foo-2024",
        "2024-03-01 13:45:00 extra",
        "45352",
        "10000-01-01",
        "0099-01-01",
        "2024-03/01",
        "today",
    };
    for (const char* text : texts) EXPECT_FALSE(Date::Parse(text)) << '"' << text << '"';
}

// Every serial here is a whole number of seconds, so ToString loses nothing and Parse must return
// the same value. For example, 10959 plus 3725 seconds is 1930-01-01 01:02:05.
TEST(Date, TextRoundTripsThroughParse) {
    const double serials[] = {0, 1, -1, 45352.5, -1.25, -36522.75, 2958465, -657434, 10959 + 3725 * kSecond};
    for (double serial : serials) {
        const std::string text = Date{serial}.ToString();
        const auto back = Date::Parse(text);
        ASSERT_TRUE(back) << text;
        EXPECT_NEAR(back->serial, serial, 1e-9) << text;
    }
}
