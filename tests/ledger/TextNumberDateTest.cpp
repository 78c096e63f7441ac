/*
 * Pins down the ledger's text, number and date helpers. They cover decimal and currency rounding
 * with different half rules, a check for doubles whose 15-digit text would not read back equal,
 * and formatting into a currency. They also cover counting matches in UTF-8 text, quote doubling,
 * splitting into a trimmed one-based list, and whole-year steps between dates. Most tests run a
 * table of cases and echo the inputs on failure; invalid calls and values that cannot convert are
 * expected to raise ComError.
 */
#include <gtest/gtest.h>

#include <vector>

#include "automation/ComError.h"
#include "ledger/TextNumberDate.h"

namespace {

using automation::ComError;
using automation::Currency;
using automation::Date;
using automation::Variant;
using namespace dozud;

// Currency holds four implied decimal places in its scaled integer, so Cy(15000) is 1.5 and
// Cy(12345700) is 1234.57.
Currency Cy(std::int64_t scaled) {
    return Currency::FromScaled(scaled);
}

TEST(RoundDecimal, ExactHalvesGoUpAndOtherValuesToTheNearest) {
    struct Case {
        double x;
        std::int32_t decimals;
        double expected;
    };
    // 2.345 and 1.005 lie just below the half as doubles yet round up, so halves are judged on the
    // decimal value. Negative halves go up toward zero (-2.5 to -2, -0.125 to -0.12), while -2.6
    // still goes to -3.
    for (const auto& c : std::vector<Case>{{2.345, 2, 2.35},
                                           {2.5, 0, 3},
                                           {-2.5, 0, -2},
                                           {-2.6, 0, -3},
                                           {-2.4, 0, -2},
                                           {0.125, 2, 0.13},
                                           {-0.125, 2, -0.12},
                                           {1.005, 2, 1.01},
                                           {123.456, 0, 123},
                                           {0.0, 3, 0.0},
                                           {-7.0, 1, -7.0}}) {
        EXPECT_DOUBLE_EQ(RoundDecimal(c.x, c.decimals), c.expected) << c.x << " to " << c.decimals;
    }
}

TEST(RoundDecimal, BeyondTheCurrencyRangeHalvesGoToTheEvenNeighbour) {
    // x times 10^n leaves the currency range: the exact-half rule gives way to halves to even.
    EXPECT_DOUBLE_EQ(RoundDecimal(2.5e15, 0), 2.5e15);
    // Scaling by 10^9 or 10^15 leaves the currency range here, so these values go through the
    // halves-to-even path and come back unchanged.
    EXPECT_DOUBLE_EQ(RoundDecimal(1234567.125, 9), 1234567.125);
    EXPECT_DOUBLE_EQ(RoundDecimal(0.5, 15), 0.5);
    // From ten places on as well: 2.5 and 3.5 units of the last place go to the even 2 and 4.
    EXPECT_DOUBLE_EQ(RoundDecimal(2.5e-10, 10), 2e-10);
    EXPECT_DOUBLE_EQ(RoundDecimal(3.5e-10, 10), 4e-10);
}

TEST(RoundDecimal, NegativePlacesAreAnInvalidCall) {
    // A negative place count is refused as ComError by both the double and the currency rounding.
    EXPECT_THROW(RoundDecimal(1.5, -1), ComError);
    EXPECT_THROW(RoundCurrency(Cy(15000), -1), ComError);
}

TEST(RoundValue, ReadsTheValueAsADouble) {
    // Text, currency and integer values are read as doubles first: Cy(-25000) is -2.5 and rounds
    // to -2 by the half-up rule, while Null cannot be read and raises.
    EXPECT_DOUBLE_EQ(RoundValue(Variant("2.345"), 2), 2.35);
    EXPECT_DOUBLE_EQ(RoundValue(Variant(Cy(-25000)), 0), -2);
    EXPECT_DOUBLE_EQ(RoundValue(Variant(std::int32_t{7}), 2), 7);
    EXPECT_THROW(RoundValue(Variant::Null(), 2), ComError);
}

TEST(RoundCurrency, HalvesGoToTheEvenNeighbour) {
    struct Case {
        std::int64_t scaled;
        std::int32_t decimals;
        std::int64_t expected;
    };
    // Currency halves go to the even neighbour: 2.5 to 2, 3.5 to 4, 2.125 to 2.12 and 2.135 to
    // 2.14. 2.1251 lies above the half and becomes 2.13, and four or more places leave the value
    // as it is.
    for (const auto& c : std::vector<Case>{{25000, 0, 20000},
                                           {35000, 0, 40000},
                                           {-25000, 0, -20000},
                                           {-35000, 0, -40000},
                                           {21250, 2, 21200},
                                           {21350, 2, 21400},
                                           {21251, 2, 21300},
                                           {-21251, 2, -21300},
                                           {12345, 4, 12345},
                                           {12345, 6, 12345}}) {
        EXPECT_EQ(RoundCurrency(Cy(c.scaled), c.decimals).scaled, c.expected)
            << c.scaled << " to " << c.decimals;
    }
}

TEST(ChangesAsText, TellsNumbersThatTheirTextWouldChange) {
    // True when writing the double with 15 significant digits and reading it back gives another
    // double; exact short decimals and exponent forms stay false.
    EXPECT_FALSE(ChangesAsText(1.5));
    EXPECT_FALSE(ChangesAsText(-123456.789));
    EXPECT_FALSE(ChangesAsText(1e20));      // written "1E+20" and read back whole
    EXPECT_FALSE(ChangesAsText(1.5e-7));    // written "1.5E-07"
    EXPECT_TRUE(ChangesAsText(0.1 + 0.2));  // 17 digits, written with 15
    EXPECT_TRUE(ChangesAsText(1.0 / 3.0));
}

TEST(FormatToCurrency, FormatsTrimsAndConverts) {
    // The value is formatted with the pattern, trimmed and converted: 1234.567 with ##,##0.00 is
    // written 1,234.57, -2.345 becomes -2.35, and 12.5 with a bare 0 becomes 13.
    EXPECT_EQ(FormatToCurrency(Variant(1234.567), "##,##0.00"), Variant(Cy(12345700)));
    EXPECT_EQ(FormatToCurrency(Variant(-2.345), "0.00"), Variant(Cy(-23500)));
    EXPECT_EQ(FormatToCurrency(Variant("12.5"), " 0 "), Variant(Cy(130000)));
    EXPECT_EQ(FormatToCurrency(Variant(0.0), "#"), Variant(std::int16_t{0}));  // nothing written
    // Null, like an empty formatted text, answers an Integer 0 rather than a currency.
    EXPECT_EQ(FormatToCurrency(Variant::Null(), "0.00"), Variant(std::int16_t{0}));
    EXPECT_THROW(FormatToCurrency(Variant(0.5), "0%"), ComError);  // "50%" is no amount
}

TEST(CountText, CountsOverlappingMatchesWithoutRegardToCase) {
    struct Case {
        const char* text;
        const char* search;
        std::int32_t expected;
    };
    // A search starts at every character, so matches may overlap, and aaaa holds aa three times.
    // An empty text or search counts 0, and case is folded one character at a time, not per byte.
    for (const auto& c : std::vector<Case>{{"aaaa", "aa", 3},
                                           {"Abcabc", "ABC", 2},
                                           {"abc", "d", 0},
                                           {"", "a", 0},
                                           {"abc", "", 0},
                                           {"折旧折旧折", "折旧", 2},
                                           {"ab", "abc", 0},
                                           // Every alphabet has its case; characters, not bytes.
                                           {"ÄÄ", "ä", 2},
                                           {"äÄä", "Ää", 2},
                                           {"ΣΟΦΟΣ σοφος", "σ", 4},  // final ς is σ too
                                           {"СЧЁТ счёт", "Счёт", 2},
                                           {"ǅ ǆ Ǆ", "ǆ", 3},  // title case
                                           {"STRAẞE straße", "ß", 2},
                                           {"ß", "s", 0},   // one character is never two
                                           {"İi", "i", 1},  // dotted İ has no simple fold
                                           {"ﬀ", "f", 0},
                                           // A stray byte is a character that only equals itself.
                                           {"\xC3\xC3\x84", "ä", 1},
                                           {"a\xFF\xFF.", "\xFF", 2},
                                           {"\xE5.a.b", "A.B", 1}}) {
        EXPECT_EQ(CountText(c.text, c.search), c.expected) << c.text << " / " << c.search;
    }
}

TEST(CountChar, CountsOneExactCharacter) {
    struct Case {
        const char* text;
        const char* c;
        std::int32_t expected;
    };
    // Characters are compared exactly, with no case folding; a search that is not one character
    // counts 0, and e with a combining accent is two characters.
    for (const auto& c : std::vector<Case>{{"a.b.c", ".", 2},
                                           {"aAa", "a", 2},
                                           {"a.b", "ab", 0},
                                           {"a.b", "", 0},
                                           {"固定资产固", "固", 2},
                                           {"", ".", 0},
                                           {"ÄäÄ", "Ä", 2},
                                           {"e\xCC\x81", "e\xCC\x81", 0},  // e and a combining accent
                                           // A stray lead byte hides none of the characters after it.
                                           {"\xE5.b.", ".", 2},
                                           {"\xE5\xE5", "\xE5", 2}}) {
        EXPECT_EQ(CountChar(c.text, c.c), c.expected) << c.text << " / " << c.c;
    }
}

TEST(EscapeQuotes, DoublesEveryApostrophe) {
    // Each apostrophe becomes two, so the result can sit inside a single-quoted SQL literal.
    EXPECT_EQ(EscapeQuotes("O'Neil"), "O''Neil");
    EXPECT_EQ(EscapeQuotes("''x'"), "''''x''");
    EXPECT_EQ(EscapeQuotes("plain"), "plain");
    EXPECT_EQ(EscapeQuotes(""), "");
}

// Collects SplitList's items in order, reading each one as a std::string.
std::vector<std::string> Pieces(std::string_view text, const Variant& separator) {
    std::vector<std::string> pieces;
    for (const auto& item : SplitList(text, separator)->Items()) pieces.push_back(item.Get<std::string>());
    return pieces;
}

TEST(SplitList, SplitsTrimmedPiecesInOrder) {
    using Texts = std::vector<std::string>;
    // Pieces are trimmed, and an empty piece between two separators is kept. A numeric separator
    // is matched as its text, an empty separator leaves the trimmed text whole, and blank text
    // gives no pieces.
    EXPECT_EQ(Pieces("a, b,,c", Variant(",")), (Texts{"a", "b", "", "c"}));
    EXPECT_EQ(Pieces("  a ; b ; ", Variant(";")), (Texts{"a", "b"}));  // a separator at the end adds nothing
    EXPECT_EQ(Pieces(",a", Variant(",")), (Texts{"", "a"}));
    EXPECT_EQ(Pieces("a::b:c", Variant("::")), (Texts{"a", "b:c"}));  // the whole separator is skipped
    EXPECT_EQ(Pieces("1020304", Variant(std::int32_t{0})), (Texts{"1", "2", "3", "4"}));
    EXPECT_EQ(Pieces(" a b ", Variant("")), (Texts{"a b"}));
    EXPECT_EQ(Pieces("   ", Variant(",")), Texts{});
    const auto list = SplitList("x,y", Variant(","));
    // The list is one-based: the first piece sits at index 1.
    EXPECT_EQ(list->LowerBound(), 1);
    EXPECT_EQ(list->Item(1), Variant("x"));
}

// The optional from FromParts is dereferenced without a check, so only real calendar dates may be
// passed.
Date Day(int year, int month, int day) {
    return *Date::FromParts({year, month, day});
}

TEST(YearsBetween, CountsWholeYearSteps) {
    struct Case {
        Date a, b;
        std::int32_t expected;
    };
    // Forward spans count whole years that do not pass b: from 2020-06-15, 2021-06-14 gives 0.
    // Backward spans give -1 for 2019-07-01 and -3 for 2018-06-14.
    for (const auto& c : std::vector<Case>{{Day(2020, 6, 15), Day(2021, 6, 15), 1},
                                           {Day(2020, 6, 15), Day(2021, 6, 14), 0},
                                           {Day(2020, 6, 15), Day(2019, 7, 1), -1},
                                           {Day(2020, 6, 15), Day(2019, 6, 15), -1},
                                           {Day(2020, 6, 15), Day(2018, 6, 14), -3},
                                           {Day(2020, 6, 15), Day(2020, 6, 15), 0},
                                           {Day(2020, 6, 15), Day(2025, 12, 31), 5},
                                           // 29 February steps to 1 March in common years.
                                           {Day(2020, 2, 29), Day(2021, 2, 28), 0},
                                           {Day(2020, 2, 29), Day(2021, 3, 1), 1}}) {
        EXPECT_EQ(YearsBetween(c.a, c.b), c.expected) << c.a.ToString() << " .. " << c.b.ToString();
    }
}

TEST(YearsBetween, StepsBeyondTheCalendarRaise) {
    // The first step from 9999-06-01 would leave the calendar, so the call raises even though b
    // lies in the same year.
    EXPECT_THROW(YearsBetween(Day(9999, 6, 1), Day(9999, 12, 31)), ComError);
}

}  // namespace
