/*
 * Checks FormatNumber, which renders a Variant as text through a pattern. The patterns cover the 0
 * and # digit placeholders, grouping and scaling commas, percent, exponents, quoted and escaped
 * literals, up to four ";"-separated sections, and named patterns. Each case passes one value and
 * one pattern and compares the exact text returned.
 */
#include <gtest/gtest.h>

#include <vector>

#include "automation/ComError.h"
#include "automation/Utility.h"
#include "ledger/NumberFormat.h"

namespace {

using automation::Variant;
using dozud::FormatNumber;

// One table row: the value to format, the pattern, and the exact text expected.
struct FormatCase {
    Variant value;
    const char* pattern;
    const char* expected;
};

// Worked scaling case: "#,##0," divides 1234567 by 1000 to give 1234.567, rounds it to 1235 and
// groups it as "1,235". Non-double inputs are covered as well: Currency, numeric text, a Boolean
// and an empty Variant.
TEST(FormatNumber, PlaceholdersSeparatorsAndRounding) {
    const std::vector<FormatCase> cases{
        {Variant(1234.567), "##,##0.00", "1,234.57"},
        {Variant(1234567.0), "#,###", "1,234,567"},
        {Variant(0.5), "##,##0.00", "0.50"},
        {Variant(0.5), "#.##", ".5"},
        {Variant(1.0), "#.##", "1."},
        {Variant(2.5), "0", "3"},  // halves away from zero
        {Variant(-2.5), "0", "-3"},
        {Variant(2.345), "0.00", "2.35"},  // the 15 digits of the double, not its binary tail
        {Variant(5), "000", "005"},
        {Variant(5), "0#", "05"},
        {Variant(12345), "0", "12345"},  // digits beyond the placeholders stay
        {Variant(1.5), "0.0#", "1.5"},
        {Variant(1.456), "0.0#", "1.46"},
        {Variant(1.4), "0.00##", "1.40"},
        {Variant(0.256), "0%", "26%"},
        {Variant(1234567), "#,##0,", "1,235"},  // a comma before the point scales by 1000
        {Variant(9.999), "0.00", "10.00"},
        {Variant(-0.001), "0.00", "0.00"},  // rounds to zero: no sign
        {Variant(5551234), "000-0000", "555-1234"},
        {Variant(12), "\"No. \"0\\!", "No. 12!"},
        {Variant(1234.5), "0.00E+00", "1.23E+03"},
        {Variant(0.000123), "0.0E-00", "1.2E-04"},
        {Variant(1234.5), "0.0e-0", "1.2e3"},
        {Variant(9.99), "0.0E+0", "1.0E+1"},
        {Variant(automation::Currency::FromScaled(-12345)), "0.000", "-1.235"},  // exact amounts
        {Variant("1,234.5"), "0.0", "1234.5"},
        {Variant(true), "0", "-1"},
        {Variant(), "0.00", "0.00"},
    };
    // The failure message names the pattern and the Variant's type, so a failing row can be found
    // in the table.
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.pattern), c.expected) << c.pattern << " of type " << c.value.Type();
}

// The four sections are positive, negative, zero and Null. The negative section supplies its own
// parentheses, so no minus sign is printed there.
TEST(FormatNumber, SectionsForNegativeZeroAndNull) {
    const char* pattern = "0.00;(0.00);\"zero\";\"none\"";
    EXPECT_EQ(FormatNumber(Variant(1.5), pattern), "1.50");
    EXPECT_EQ(FormatNumber(Variant(-1.5), pattern), "(1.50)");
    EXPECT_EQ(FormatNumber(Variant(0), pattern), "zero");
    EXPECT_EQ(FormatNumber(Variant::Null(), pattern), "none");
    // Without a Null section, a Null value formats to the empty string.
    EXPECT_EQ(FormatNumber(Variant::Null(), "0.00"), "");
    EXPECT_EQ(FormatNumber(Variant(-1.5), "0.0;"),
              "-1.5");  // an empty negative section: the first with a sign
    // The escaped ";" is a literal in the first section, so "[0]" is the negative section and -2
    // gives "[2]".
    EXPECT_EQ(FormatNumber(Variant(-2), "0\\;0;[0]"), "[2]");  // an escaped ";" separates nothing
}

TEST(FormatNumber, NamedPatternsAndPlainText) {
    EXPECT_EQ(FormatNumber(Variant(1234.5), "Standard"), "1,234.50");
    EXPECT_EQ(FormatNumber(Variant(1234.5), "fixed"), "1234.50");
    EXPECT_EQ(FormatNumber(Variant(0.1234), "Percent"), "12.34%");
    EXPECT_EQ(FormatNumber(Variant(1234.5), "Scientific"), "1.23E+03");
    EXPECT_EQ(FormatNumber(Variant(1234.5), "General Number"), "1234.5");
    EXPECT_EQ(FormatNumber(Variant(1234.5), ""), "1234.5");
}

// Text that does not parse as a number comes back unchanged, while an object value raises a
// ComError.
TEST(FormatNumber, TextsThatAreNoNumberComeBackAndObjectsRaise) {
    EXPECT_EQ(FormatNumber(Variant("abc"), "0.00"), "abc");
    EXPECT_THROW(FormatNumber(Variant(automation::Utility::Instance()), "0.00"), automation::ComError);
}

}  // namespace
