/*
 * Checks the Decimal type, which holds a 96-bit coefficient with a sign and a scale of up to 28
 * decimals, as the largest and smallest texts show. Parse keeps the written scale and rounds
 * surplus digits half to even. Through an optional flag, it reports whether a failure was an
 * overflow or bad text. Further tests cover conversion to scaled 64-bit integers, rounding to
 * fewer decimals, comparison by value across scales, conversion to and from double and float, and
 * exact integer conversion. The last test covers where NumberText finds the first significant
 * digit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "automation/Decimal.h"

using namespace automation;

namespace {

// Parses text that every caller expects to be valid. A failure is recorded as a failed
// expectation, but a default Decimal is returned so the remaining cases still run.
Decimal Dec(std::string_view text) {
    const auto d = Decimal::Parse(text);
    EXPECT_TRUE(d) << text;
    return d.value_or(Decimal{});
}

}  // namespace

// Trailing zeros are kept ("12.50", "0.000") and an exponent shifts the scale, so "1.50E1" is
// 15.0. Thousands separators and surrounding whitespace are dropped, and negative zero prints as
// 0.
TEST(Decimal, ParseKeepsTheWrittenScale) {
    struct Case {
        const char* text;
        const char* exact;
    } cases[] = {
        {"12.50", "12.50"},
        {" -1,234.5 ", "-1234.5"},
        {"+7", "7"},
        {"1.5e3", "1500"},
        {"1.50E1", "15.0"},
        {"1e-3", "0.001"},
        {".5", "0.5"},
        {"5.", "5"},
        {"-0", "0"},
        {"0.000", "0.000"},
        {"1E28", "10000000000000000000000000000"},
        {"1e-28", "0.0000000000000000000000000001"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"-0.0000000000000000000000000001", "-0.0000000000000000000000000001"},
        {"0.1234567890123456789012345678", "0.1234567890123456789012345678"},
        {"\t42\r\n", "42"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dec(c.text).ToString(), c.exact) << c.text;
}

// A 29th digit after the point is rounded away: ...789 rounds up, a tie goes to the even
// neighbour, and any nonzero digit after a 5 breaks the tie upward. When the integer part leaves
// no room for a decimal, rounding happens at scale 0 instead.
TEST(Decimal, ParseRoundsDigitsThatDoNotFitHalfToEven) {
    struct Case {
        const char* text;
        const char* exact;
    } cases[] = {
        {"0.12345678901234567890123456789", "0.1234567890123456789012345679"},
        {"0.12345678901234567890123456785", "0.1234567890123456789012345678"},  // tie, 8 is even
        {"0.12345678901234567890123456775", "0.1234567890123456789012345678"},  // tie, 7 is odd
        {"0.123456789012345678901234567850000000001", "0.1234567890123456789012345679"},
        {"0.00000000000000000000000000005", "0.0000000000000000000000000000"},
        {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
        {"1e-40", "0.0000000000000000000000000000"},
        {"7922816251426433759354395033.54", "7922816251426433759354395033.5"},
        // Rounding up at one decimal passes 96 bits, so the value keeps no decimal.
        {"7922816251426433759354395033.56", "7922816251426433759354395034"},
        {"79228162514264337593543950335.4", "79228162514264337593543950335"},
        {"792281625142643375935439503351e-1", "79228162514264337593543950335"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dec(c.text).ToString(), c.exact) << c.text;
}

// A value above the largest coefficient after rounding fails with overflow set to true; for
// example, ...335.5 is a tie on an odd digit, so it rounds to ...336. Malformed text fails with
// the flag set to false. Each flag starts at the opposite value, which shows the write really
// happened. Misplaced separators, a second point, a hex prefix and inner spaces all count as
// malformed.
TEST(Decimal, ParseTellsOverflowFromText) {
    const char* tooLarge[] = {"79228162514264337593543950336",
                              "79228162514264337593543950335.5",
                              "1e29",
                              "-1E29",
                              "100000000000000000000000000000",
                              "1e1000000000000"};
    for (const char* text : tooLarge) {
        bool overflow = false;
        EXPECT_FALSE(Decimal::Parse(text, &overflow)) << text;
        EXPECT_TRUE(overflow) << text;
    }
    const char* notNumbers[] = {"",   " ",  "abc",  "1e",    "e5",    ".",    "-",   "+-1", "1 000",
                                "1,", ",5", "1,,0", "1.5.5", "1.5,0", "0x10", "- 1", "1e+", "12abc"};
    for (const char* text : notNumbers) {
        bool overflow = true;
        EXPECT_FALSE(Decimal::Parse(text, &overflow)) << text;
        EXPECT_FALSE(overflow) << text;
    }
    // Far below the smallest unit is zero, not an error.
    EXPECT_TRUE(Dec("1e-1000000000000").IsZero());
}

// The result is the value times 10^decimals, rounded half to even, and empty when it falls outside
// int64. 922337203685477.5807 at 4 decimals is exactly 9223372036854775807, the int64 maximum, and
// one more unit overflows. 1000 at 28 decimals is 10^31, far too large. 1.23455 at 4 gives
// 12345.5, which rounds to 12346 because 5 is odd.
TEST(Decimal, ToScaledRoundsHalfToEven) {
    struct Case {
        const char* text;
        int decimals;
        std::optional<std::int64_t> scaled;
    } cases[] = {
        {"2.5", 0, 2},
        {"3.5", 0, 4},
        {"-2.5", 0, -2},
        {"-3.5", 0, -4},
        {"0.5", 0, 0},
        {"1.5", 0, 2},
        {"2.5000000000000000000000001", 0, 3},
        {"2.4999999999999999999999999", 0, 2},
        {"9223372036854775807", 0, std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775807.5", 0, std::nullopt},
        {"9223372036854775808", 0, std::nullopt},
        {"-9223372036854775808", 0, std::numeric_limits<std::int64_t>::min()},
        {"-9223372036854775809", 0, std::nullopt},
        {"1.23455", 4, 12346},
        {"1.23445", 4, 12344},
        {"-1.23455", 4, -12346},
        {"922337203685477.5807", 4, std::numeric_limits<std::int64_t>::max()},
        {"922337203685477.5808", 4, std::nullopt},
        {"1", 6, 1000000},
        {"1000", 28, std::nullopt},
        {"0", 28, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dec(c.text).ToScaled(c.decimals), c.scaled) << c.text << " @" << c.decimals;
    // ToInt64 also rounds half to even, so -2.5 becomes -2.
    EXPECT_EQ(Dec("-2.5").ToInt64(), -2);
    EXPECT_EQ(Dec("79228162514264337593543950335").ToInt64(), std::nullopt);
}

// Rounding to a scale at or above the current one changes nothing, and -0.4 rounds to a zero
// printed without a sign.
TEST(Decimal, RoundedLowersTheScaleHalfToEven) {
    struct Case {
        const char* text;
        int scale;
        const char* exact;
    } cases[] = {
        {"1.2345", 2, "1.23"},   {"1.235", 2, "1.24"}, {"1.245", 2, "1.24"}, {"-1.255", 2, "-1.26"},
        {"1.2345", 5, "1.2345"}, {"0.4", 0, "0"},      {"-0.4", 0, "0"},     {"9.5", 0, "10"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dec(c.text).Rounded(c.scale).ToString(), c.exact) << c.text;
}

// Equality and Compare go by value, not by the stored scale or the sign of zero. This holds even
// for the maximum against 7922816251426433759354395033.5, where writing the maximum with one
// decimal would exceed the largest coefficient.
TEST(Decimal, ComparesByValueAcrossScales) {
    EXPECT_EQ(Dec("1.50"), Dec("1.5"));
    EXPECT_EQ(Dec("-0.00"), Dec("0"));
    EXPECT_EQ(Compare(Dec("0.1"), Dec("0.1000000000000000000000000001")), std::strong_ordering::less);
    EXPECT_EQ(Compare(Dec("-2"), Dec("-1.5")), std::strong_ordering::less);
    EXPECT_EQ(Compare(Dec("-1.5"), Dec("-2")), std::strong_ordering::greater);
    EXPECT_EQ(Compare(Dec("-0.1"), Dec("0")), std::strong_ordering::less);
    EXPECT_EQ(Compare(Dec("79228162514264337593543950335"), Dec("7922816251426433759354395033.5")),
              std::strong_ordering::greater);
    EXPECT_EQ(Compare(Dec("1"), Dec("0.9999999999999999999999999999")), std::strong_ordering::greater);
    EXPECT_EQ(Compare(Dec("-1"), Dec("-0.9999999999999999999999999999")), std::strong_ordering::less);
}

// Doubles keep 15 significant digits and floats keep 7, and trailing zeros are then dropped. 1/3
// gives fifteen 3s, and 123456789.123456789 rounds at its 15th digit to ...457. 16777217.0f is
// stored as 16777216, which becomes 16777220 at 7 digits. Values below the smallest unit become 0,
// while NaN, infinity and values past the maximum give no result.
TEST(Decimal, FromBinaryTakesTheSignificantDigitsOfAutomation) {
    struct Case {
        double value;
        std::optional<std::string> exact;
    } doubles[] = {
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {123456789.123456789, "123456789.123457"},
        {-2.5, "-2.5"},
        {1e20, "100000000000000000000"},
        {1e-30, "0"},
        {-0.0, "0"},
        {7.9e28, "79000000000000000000000000000"},
        {1e29, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto& c : doubles) {
        const auto d = Decimal::FromDouble(c.value);
        EXPECT_EQ(d ? std::optional<std::string>(d->ToString()) : std::nullopt, c.exact) << c.value;
    }
    EXPECT_EQ(Decimal::FromFloat(0.1f)->ToString(), "0.1");
    EXPECT_EQ(Decimal::FromFloat(16777217.0f)->ToString(), "16777220");
}

// Each conversion must land on the nearest double, so twenty-eight 3s equal 1.0/3 and the maximum
// equals the double that the same literal produces.
TEST(Decimal, ToDoubleIsCorrectlyRounded) {
    EXPECT_EQ(Dec("0.1").ToDouble(), 0.1);
    EXPECT_EQ(Dec("-1.5").ToDouble(), -1.5);
    EXPECT_EQ(Dec("0.3333333333333333333333333333").ToDouble(), 1.0 / 3);
    EXPECT_EQ(Dec("79228162514264337593543950335").ToDouble(), 79228162514264337593543950335.0);
    EXPECT_EQ(Dec("0.0000000000000000000000000001").ToDouble(), 1e-28);
}

// FromUInt64's second argument makes the result negative, so the full 64-bit magnitude keeps its
// minus sign. The int64 minimum also converts without overflow.
TEST(Decimal, IntegersConvertExactly) {
    EXPECT_EQ(Decimal::FromInt64(std::numeric_limits<std::int64_t>::min()).ToString(),
              "-9223372036854775808");
    EXPECT_EQ(Decimal::FromInt64(0).ToString(), "0");
    EXPECT_EQ(Decimal::FromUInt64(std::numeric_limits<std::uint64_t>::max(), true).ToString(),
              "-18446744073709551615");
}

// LeadingPower is the power of ten of the first nonzero digit, after separators and the exponent
// are applied. "1,000e3" is 10^6 and "0.5e1" is 5, giving 0, and zero in any spelling gives 0.
TEST(NumberText, LeadingPowerLocatesTheFirstSignificantDigit) {
    struct Case {
        const char* text;
        std::int64_t power;
    } cases[] = {{"123", 2},   {"0.01", -2}, {"1,000e3", 6}, {"0", 0},
                 {"0.5e1", 0}, {"00.0", 0},  {"-9e-9", -9}};
    for (const auto& c : cases) EXPECT_EQ(NumberText::Scan(c.text)->LeadingPower(), c.power) << c.text;
}
