/*
 * Checks ChangeType, which converts a Variant to a requested type tag or throws a ComError
 * carrying a status. Each test builds tables of Conversion or Failure cases and hands them to
 * ExpectConversions, which checks the result's type and value, or to ExpectFailures, which checks
 * the thrown status. The covered rules are half-to-even rounding into integers, range overflow,
 * Null, Empty, booleans, text parsing and printing, dates, exact currency and decimal, and objects
 * read through their default member. Show labels each case, so a failure names the value's type
 * and text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "automation/ChangeType.h"
#include "automation/ComError.h"
#include "automation/Object.h"

using namespace automation;

namespace {

// Status expected when the target type tag is not one ChangeType accepts, such as 13, 99 or
// VT_VARIANT in the last failure table.
constexpr HRESULT kBadVarType = static_cast<HRESULT>(0x80020008);
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// These helpers build Variants of a type that a bare literal would not pick; the tables use an int
// literal where a VT_I4 is meant, so I2, UI1 and I8 wrap the values needing those types.
Variant I2(std::int16_t v) {
    return Variant(v);
}
Variant UI1(std::uint8_t v) {
    return Variant(v);
}
Variant I8(std::int64_t v) {
    return Variant(v);
}
// Takes the scaled integer in ten-thousandths: Cy(25000) is 2.5 and Cy(1) is 0.0001.
Variant Cy(std::int64_t scaled) {
    return Variant(Currency::FromScaled(scaled));
}
// A serial day number whose fraction is the time of day: Day(45352.5) prints with 12:00:00.
Variant Day(double serial) {
    return Variant(Date{serial});
}
// Text that fails to parse records a test failure and yields a default Decimal, so the case still
// runs.
Variant Dec(std::string_view text) {
    const auto d = Decimal::Parse(text);
    EXPECT_TRUE(d) << text;
    return Variant(d.value_or(Decimal{}));
}

// A value's type and text for failure messages.
std::string Show(const Variant& v) {
    // The type tag is always shown; the quoted text is added only when ChangeType can turn the
    // value into a string.
    std::string text = "vt " + std::to_string(v.Type());
    // Values such as Null, byte arrays or errors throw here; catching keeps Show usable inside a
    // failure message.
    try {
        text += " '" + ChangeType(v, VT_BSTR).Get<std::string>() + "'";
    } catch (const ComError&) {
    }
    return text;
}

struct Conversion {
    Variant from;
    std::uint16_t vt;
    Variant expected;
};

struct Failure {
    Variant from;
    std::uint16_t vt;
    HRESULT status;
};

// The type is checked apart from the value, and an unexpected ComError becomes a failure that
// shows its status in hex, so the loop goes on and reports every case.
void ExpectConversions(const std::vector<Conversion>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(Show(c.from) + " to vt " + std::to_string(c.vt));
        try {
            const Variant got = ChangeType(c.from, c.vt);
            EXPECT_EQ(got.Type(), c.vt);
            EXPECT_TRUE(got == c.expected) << "got " << Show(got) << ", expected " << Show(c.expected);
        } catch (const ComError& e) {
            ADD_FAILURE() << "raised " << std::hex << static_cast<std::uint32_t>(e.Number());
        }
    }
}

// A case that converts instead of throwing is itself a failure; the status is compared as unsigned
// so a mismatch prints as a plain number.
void ExpectFailures(const std::vector<Failure>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(Show(c.from) + " to vt " + std::to_string(c.vt));
        try {
            const Variant got = ChangeType(c.from, c.vt);
            ADD_FAILURE() << "gave " << Show(got);
        } catch (const ComError& e) {
            EXPECT_EQ(static_cast<std::uint32_t>(e.Number()), static_cast<std::uint32_t>(c.status));
        }
    }
}

// Twelve scalar type tags, in the same order as the values in
// EveryScalarConvertsToItselfUnchanged.
const std::uint16_t kScalarTypes[] = {VT_EMPTY, VT_I2,   VT_I4,   VT_I8,   VT_R4,  VT_R8,
                                      VT_CY,    VT_DATE, VT_BSTR, VT_BOOL, VT_UI1, VT_DECIMAL};

// An object whose default member reads a stored value.
class Cell final : public Object {
  public:
    // The default member is the entry with the empty name and no parameters, and it returns the
    // stored value.
    explicit Cell(Variant value) : value_(std::move(value)) {}
    std::string_view TypeName() const override { return "Cell"; }
    const DispatchTable& Dispatch() const override {
        static const DispatchTable table = DispatchTable().Get<Cell>("", {}, &Cell::Read);
        return table;
    }

  private:
    // The text "raise" throws ComError 5, which lets a test check that the member's own error
    // reaches the caller unchanged.
    static Variant Read(Cell& self, Args&) {
        if (self.value_.IsString() && self.value_.Get<std::string>() == "raise")
            throw ComError(5, "Cell", "refused");
        return self.value_;
    }
    Variant value_;
};

// An object without a default member.
class Opaque final : public Object {
  public:
    // An empty dispatch table means there is no default member, so converting this object to a
    // scalar fails with a type mismatch.
    std::string_view TypeName() const override { return "Opaque"; }
    const DispatchTable& Dispatch() const override {
        static const DispatchTable table;
        return table;
    }
};

}  // namespace

// Exact ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, and the same holds for text,
// currency, decimals and dates. Cy(15001) is 1.5001, just above the tie, so it gives 2.
TEST(ChangeType, IntegersAreReachedByRoundingHalfToEven) {
    ExpectConversions({
        {2.5, VT_I4, 2},
        {3.5, VT_I4, 4},
        {-2.5, VT_I4, -2},
        {-3.5, VT_I4, -4},
        {0.5, VT_I4, 0},
        {1.5, VT_I2, I2(2)},
        {2.4999999, VT_I4, 2},
        {2.5000001, VT_I4, 3},
        {-0.5, VT_UI1, UI1(0)},
        {254.5, VT_UI1, UI1(254)},
        {2.5f, VT_I8, I8(2)},
        {"2.5", VT_I4, 2},
        {"-2.5", VT_I4, -2},
        {"3.5", VT_I2, I2(4)},
        {"25e-1", VT_I4, 2},
        // Exact in decimal, where a double would see a tie and round down.
        {"2.50000000000000000000001", VT_I4, 3},
        {Cy(25000), VT_I4, 2},
        {Cy(35000), VT_I4, 4},
        {Cy(-25000), VT_I4, -2},
        {Cy(15001), VT_I4, 2},
        {Dec("2.5"), VT_I4, 2},
        {Dec("3.5"), VT_I4, 4},
        {Dec("-2.5"), VT_I4, -2},
        {Day(45352.5), VT_I4, 45352},
        {Day(45353.5), VT_I4, 45354},
    });
}

// Rounding happens before the range check: 32766.5 rounds to 32766 and fits, while 32767.5 rounds
// to 32768 and overflows. Cy(kInt64Max) is 922337203685477.5807, which rounds to 922337203685478
// as VT_I8.
TEST(ChangeType, IntegerBoundsOverflow) {
    ExpectConversions({
        {32767, VT_I2, I2(32767)},
        {32766.5, VT_I2, I2(32766)},
        {-32768.5, VT_I2, I2(-32768)},
        {"-32768", VT_I2, I2(-32768)},
        {2147483647.0, VT_I4, 2147483647},
        {-2147483648.5, VT_I4, -2147483647 - 1},
        {"-2147483648", VT_I4, -2147483647 - 1},
        {Dec("2147483646.5"), VT_I4, 2147483646},
        {"9223372036854775807", VT_I8, I8(kInt64Max)},
        {"-9223372036854775808", VT_I8, I8(kInt64Min)},
        {-9223372036854775808.0, VT_I8, I8(kInt64Min)},
        {Cy(kInt64Max), VT_I8, I8(922337203685478)},
        {255, VT_UI1, UI1(255)},
        {" 255 ", VT_UI1, UI1(255)},
        {UI1(200), VT_I2, I2(200)},
        {I8(-5), VT_I2, I2(-5)},
    });
    // 255.5 rounds to 256 and overflows VT_UI1, while the double written as 2^63 - 1 is exactly
    // 2^63, one past the VT_I8 maximum. NaN and infinity report overflow rather than a type
    // mismatch.
    ExpectFailures({
        {32768, VT_I2, DISP_E_OVERFLOW},
        {32767.5, VT_I2, DISP_E_OVERFLOW},
        {-32769, VT_I2, DISP_E_OVERFLOW},
        {"32768", VT_I2, DISP_E_OVERFLOW},
        {2147483647.5, VT_I4, DISP_E_OVERFLOW},
        {-2147483649.0, VT_I4, DISP_E_OVERFLOW},
        {"2147483648", VT_I4, DISP_E_OVERFLOW},
        {"-2147483649", VT_I4, DISP_E_OVERFLOW},
        {I8(2147483648), VT_I4, DISP_E_OVERFLOW},
        {Dec("2147483647.5"), VT_I4, DISP_E_OVERFLOW},
        {Cy(kInt64Max), VT_I4, DISP_E_OVERFLOW},
        {"1e400", VT_I4, DISP_E_OVERFLOW},
        {"9223372036854775808", VT_I8, DISP_E_OVERFLOW},
        {"-9223372036854775809", VT_I8, DISP_E_OVERFLOW},
        {9223372036854775807.0, VT_I8, DISP_E_OVERFLOW},  // the double is 2^63
        {Dec("9223372036854775807.5"), VT_I8, DISP_E_OVERFLOW},
        {256, VT_UI1, DISP_E_OVERFLOW},
        {-1, VT_UI1, DISP_E_OVERFLOW},
        {255.5, VT_UI1, DISP_E_OVERFLOW},
        {"-1", VT_UI1, DISP_E_OVERFLOW},
        {I2(-1), VT_UI1, DISP_E_OVERFLOW},
        {std::nan(""), VT_I4, DISP_E_OVERFLOW},
        {std::numeric_limits<double>::infinity(), VT_I8, DISP_E_OVERFLOW},
    });
}

// Null converts only to VT_NULL. Every scalar target, VT_DISPATCH and VT_BYTE_ARRAY give a type
// mismatch instead of zero or empty text.
TEST(ChangeType, NullConvertsOnlyToNull) {
    ExpectConversions({{Variant::Null(), VT_NULL, Variant::Null()}});
    std::vector<Failure> failures;
    for (std::uint16_t vt : kScalarTypes) failures.push_back({Variant::Null(), vt, DISP_E_TYPEMISMATCH});
    failures.push_back({Variant::Null(), VT_DISPATCH, DISP_E_TYPEMISMATCH});
    failures.push_back({Variant::Null(), VT_BYTE_ARRAY, DISP_E_TYPEMISMATCH});
    ExpectFailures(failures);
}

// Empty becomes the zero of each numeric type, serial day 0, empty text, false, Null or a null
// object. Only the error and byte-array targets reject it.
TEST(ChangeType, EmptyGivesZeroEmptyTextOrFalse) {
    ExpectConversions({
        {Variant(), VT_I2, I2(0)},
        {Variant(), VT_I4, 0},
        {Variant(), VT_I8, I8(0)},
        {Variant(), VT_UI1, UI1(0)},
        {Variant(), VT_R4, 0.0f},
        {Variant(), VT_R8, 0.0},
        {Variant(), VT_CY, Cy(0)},
        {Variant(), VT_DATE, Day(0)},
        {Variant(), VT_BSTR, ""},
        {Variant(), VT_BOOL, false},
        {Variant(), VT_DECIMAL, Variant(Decimal{})},
        {Variant(), VT_NULL, Variant::Null()},
        {Variant(), VT_DISPATCH, Variant(nullptr)},
        // The other way, a scalar converted to Empty drops its value.
        {12, VT_EMPTY, Variant()},
        {"text", VT_EMPTY, Variant()},
    });
    ExpectFailures(
        {{Variant(), VT_ERROR, DISP_E_TYPEMISMATCH}, {Variant(), VT_BYTE_ARRAY, DISP_E_TYPEMISMATCH}});
}

// True is -1 in every numeric type, so it gives 255 as VT_UI1 and Cy(-10000), which is -1.0, as
// currency. Text becomes a boolean when it is True or False in any case and with surrounding
// blanks, or when it is any number, nonzero meaning true, even 1e400.
TEST(ChangeType, BooleansAreMinusOneOrZeroAndReadTrueFalseOrNumbers) {
    ExpectConversions({
        {true, VT_I2, I2(-1)},         {true, VT_I4, -1},
        {true, VT_I8, I8(-1)},         {true, VT_R8, -1.0},
        {true, VT_UI1, UI1(255)},      {false, VT_UI1, UI1(0)},
        {true, VT_CY, Cy(-10000)},     {true, VT_DECIMAL, Dec("-1")},
        {true, VT_DATE, Day(-1)},      {true, VT_BSTR, "True"},
        {false, VT_BSTR, "False"},     {false, VT_I4, 0},
        {0, VT_BOOL, false},           {5, VT_BOOL, true},
        {I2(-1), VT_BOOL, true},       {-0.5, VT_BOOL, true},
        {0.0, VT_BOOL, false},         {Cy(0), VT_BOOL, false},
        {Cy(1), VT_BOOL, true},        {Dec("0.00"), VT_BOOL, false},
        {Dec("0.001"), VT_BOOL, true}, {Day(0), VT_BOOL, false},
        {"True", VT_BOOL, true},       {"true", VT_BOOL, true},
        {" TRUE ", VT_BOOL, true},     {"FaLsE", VT_BOOL, false},
        {"1", VT_BOOL, true},          {"-1", VT_BOOL, true},
        {"0", VT_BOOL, false},         {"0.000", VT_BOOL, false},
        {"2.5e-3", VT_BOOL, true},     {"1e400", VT_BOOL, true},
    });
    // Other words and abbreviations are rejected, and "True" does not read as a number.
    ExpectFailures({
        {"yes", VT_BOOL, DISP_E_TYPEMISMATCH},
        {"", VT_BOOL, DISP_E_TYPEMISMATCH},
        {"truex", VT_BOOL, DISP_E_TYPEMISMATCH},
        {"T", VT_BOOL, DISP_E_TYPEMISMATCH},
        {"True", VT_I4, DISP_E_TYPEMISMATCH},
    });
}

// Leading and trailing blanks, a sign, leading zeros, an exponent and comma digit grouping are
// accepted, and a bare "." before or after digits is allowed. 1e-400 underflows to zero instead of
// failing.
TEST(ChangeType, TextToNumbersFollowsTheInvariantSyntax) {
    ExpectConversions({
        {" 12 ", VT_I4, 12},
        {"\t-7\t", VT_I4, -7},
        {"+12", VT_I4, 12},
        {"00012", VT_I2, I2(12)},
        {"12", VT_UI1, UI1(12)},
        {"1,234", VT_I4, 1234},
        {"1,234,567", VT_I4, 1234567},
        {"1,234.5", VT_R8, 1234.5},
        {"1,234.5", VT_DECIMAL, Dec("1234.5")},
        {"1,234.5", VT_CY, Cy(12345000)},
        {"1.5e3", VT_I4, 1500},
        {"1.5E+3", VT_R8, 1500.0},
        {".5", VT_R8, 0.5},
        {"5.", VT_R8, 5.0},
        {"-.25", VT_R8, -0.25},
        {"0.1", VT_R8, 0.1},
        {"1e-400", VT_R8, 0.0},
        {"1e-400", VT_I4, 0},
        {"3.4e38", VT_R4, 3.4e38f},
        {"0.1", VT_R4, 0.1f},
        {"123456789012345678", VT_I8, I8(123456789012345678)},
    });
    // Each of these texts is tried against all eight numeric targets. Commas must sit between
    // digits before the decimal point, so ",1", "1,", "1,,0" and "1.5,0" are rejected, as are hex,
    // currency signs and split signs.
    const char* notNumbers[] = {"",   "   ", "abc",  "12abc", "1 2",  "1e",  "e5", "--1", "+-1", "1.2.3",
                                ",1", "1,",  "1,,0", "1.5,0", "0x10", "- 1", "$5", "1e+", "."};
    std::vector<Failure> failures;
    for (const char* text : notNumbers)
        for (std::uint16_t vt : {VT_I2, VT_I4, VT_I8, VT_UI1, VT_R4, VT_R8, VT_CY, VT_DECIMAL})
            failures.push_back({text, vt, DISP_E_TYPEMISMATCH});
    // Out of range text overflows instead of mismatching: 1e30 is beyond the decimal maximum of
    // about 7.9e28, and 1e15 is beyond the currency maximum of about 9.2e14.
    failures.push_back({"1e400", VT_R8, DISP_E_OVERFLOW});
    failures.push_back({"-1e400", VT_R8, DISP_E_OVERFLOW});
    failures.push_back({"1e39", VT_R4, DISP_E_OVERFLOW});
    failures.push_back({"1e30", VT_DECIMAL, DISP_E_OVERFLOW});
    failures.push_back({"1e15", VT_CY, DISP_E_OVERFLOW});
    ExpectFailures(failures);
}

// Doubles print with at most 15 significant digits, so 0.1 + 0.2 shows 0.3 and 2/3 ends in 7.
// Exponent form, with at least two exponent digits, starts at 1e15 and below 0.0001. Floats print
// with 7 digits, and currency and decimals drop trailing zeros.
TEST(ChangeType, NumbersToTextAsAutomationWritesThem) {
    ExpectConversions({
        {0.1, VT_BSTR, "0.1"},
        {0.1 + 0.2, VT_BSTR, "0.3"},
        {1e20, VT_BSTR, "1E+20"},
        {1.5e-7, VT_BSTR, "1.5E-07"},
        {123456789012345.0, VT_BSTR, "123456789012345"},
        {1e15, VT_BSTR, "1E+15"},
        {1.0 / 3, VT_BSTR, "0.333333333333333"},
        {2.0 / 3, VT_BSTR, "0.666666666666667"},
        {-2.5, VT_BSTR, "-2.5"},
        {100.0, VT_BSTR, "100"},
        {0.0001, VT_BSTR, "0.0001"},
        {0.00001, VT_BSTR, "1E-05"},
        {-0.0, VT_BSTR, "0"},
        {0.1f, VT_BSTR, "0.1"},
        {1.0f / 3, VT_BSTR, "0.3333333"},
        {1e10f, VT_BSTR, "1E+10"},
        {Cy(125000), VT_BSTR, "12.5"},
        {Cy(-30000), VT_BSTR, "-3"},
        {Cy(1), VT_BSTR, "0.0001"},
        {Cy(0), VT_BSTR, "0"},
        {Cy(kInt64Max), VT_BSTR, "922337203685477.5807"},
        {Cy(kInt64Min), VT_BSTR, "-922337203685477.5808"},
        {Dec("12.50"), VT_BSTR, "12.5"},
        {Dec("100"), VT_BSTR, "100"},
        {Dec("0.00"), VT_BSTR, "0"},
        {Dec("-0.5"), VT_BSTR, "-0.5"},
        {I2(-5), VT_BSTR, "-5"},
        {I8(kInt64Min), VT_BSTR, "-9223372036854775808"},
        {UI1(255), VT_BSTR, "255"},
        {2147483647, VT_BSTR, "2147483647"},
    });
    // The float widens exactly, so its double shows the binary value.
    ExpectConversions({{0.1f, VT_R8, static_cast<double>(0.1f)}});
    // Widening keeps the float's binary value, which 15 digits expose, while the float printed
    // directly shows 0.1.
    EXPECT_EQ(ChangeType(ChangeType(0.1f, VT_R8), VT_BSTR).Get<std::string>(), "0.100000001490116");
}

// Serial 0 prints as the base date with no time part. A negative serial keeps its fraction as a
// time of day counted forward, so -1.25 is day -1 at 06:00. Numbers between roughly -657434.99 and
// 2958465.99 convert as they are.
TEST(ChangeType, DatesToAndFromTextAndNumbers) {
    ExpectConversions({
        {Day(0), VT_BSTR, "1899-12-30"},
        {Day(45352.5), VT_BSTR, "2024-03-01 12:00:00"},
        {Day(-1.25), VT_BSTR, "1899-12-29 06:00:00"},
        {"2024-03-01", VT_DATE, Day(45352)},
        {"2024-03-01 12:00:00", VT_DATE, Day(45352.5)},
        {"1899-12-29 06:00", VT_DATE, Day(-1.25)},
        {"March 1, 2024", VT_DATE, Day(45352)},
        {Day(45352.5), VT_R8, 45352.5},
        {Day(1.5), VT_CY, Cy(15000)},
        {Day(1.5), VT_DECIMAL, Dec("1.5")},
        {45352, VT_DATE, Day(45352)},
        {45352.25, VT_DATE, Day(45352.25)},
        {Cy(15000), VT_DATE, Day(1.5)},
        {Dec("-1.25"), VT_DATE, Day(-1.25)},
        {2958465.99, VT_DATE, Day(2958465.99)},
        {-657434.99, VT_DATE, Day(-657434.99)},
    });
    // An impossible calendar date or a year past 9999 in text is a type mismatch, while a number
    // outside the serial range is an overflow.
    ExpectFailures({
        {"2024-02-30", VT_DATE, DISP_E_TYPEMISMATCH},
        {"hello", VT_DATE, DISP_E_TYPEMISMATCH},
        {"", VT_DATE, DISP_E_TYPEMISMATCH},
        {"10000-01-01", VT_DATE, DISP_E_TYPEMISMATCH},
        {2958466.0, VT_DATE, DISP_E_OVERFLOW},
        {-657435.0, VT_DATE, DISP_E_OVERFLOW},
        {3000000, VT_DATE, DISP_E_OVERFLOW},
        {std::nan(""), VT_DATE, DISP_E_OVERFLOW},
        {Day(45352), VT_UI1, DISP_E_OVERFLOW},
    });
}

// Text enters exactly and rounds half to even at four places: 0.00005 gives 0 and 0.00015 gives
// 0.0002. The maximum with an extra 4 rounds down to fit.
TEST(ChangeType, CurrencyIsExact) {
    ExpectConversions({
        {"0.1", VT_CY, Cy(1000)},
        {"1234567890.1234", VT_CY, Cy(12345678901234)},
        {"922337203685477.5807", VT_CY, Cy(kInt64Max)},
        {"-922337203685477.5808", VT_CY, Cy(kInt64Min)},
        {"922337203685477.58074", VT_CY, Cy(kInt64Max)},
        {"0.00005", VT_CY, Cy(0)},
        {"0.00015", VT_CY, Cy(2)},
        // Doubles enter by their 15 significant digits, then round half to even at 4 places.
        {1.00005, VT_CY, Cy(10000)},
        {1.00015, VT_CY, Cy(10002)},
        {-1.00005, VT_CY, Cy(-10000)},
        {0.12345, VT_CY, Cy(1234)},
        {0.1, VT_CY, Cy(1000)},
        {1.0 / 3, VT_CY, Cy(3333)},
        {0.1f, VT_CY, Cy(1000)},
        {I8(922337203685477), VT_CY, Cy(922337203685477 * 10000)},
        {Dec("1.23455"), VT_CY, Cy(12346)},
        {Dec("1.23445"), VT_CY, Cy(12344)},
        {Dec("-1.23455"), VT_CY, Cy(-12346)},
        {Cy(123456), VT_DECIMAL, Dec("12.3456")},
        {Cy(kInt64Min), VT_DECIMAL, Dec("-922337203685477.5808")},
        {Cy(1), VT_R8, 0.0001},
        {Cy(kInt64Max), VT_R8, 922337203685477.5807},
    });
    // A fifth fraction digit of 5 rounds the maximum up past the range. The integer
    // 922337203685478 times 10000 exceeds the int64 range behind currency.
    ExpectFailures({
        {"922337203685477.5808", VT_CY, DISP_E_OVERFLOW},
        {"922337203685477.58075", VT_CY, DISP_E_OVERFLOW},
        {I8(922337203685478), VT_CY, DISP_E_OVERFLOW},
        {1e15, VT_CY, DISP_E_OVERFLOW},
        {std::nan(""), VT_CY, DISP_E_OVERFLOW},
        {Dec("922337203685478"), VT_CY, DISP_E_OVERFLOW},
    });
    // Text round trip.
    for (const char* text : {"0.1", "-12.3456", "922337203685477.5807", "-922337203685477.5808", "100"})
        EXPECT_EQ(ChangeType(ChangeType(text, VT_CY), VT_BSTR).Get<std::string>(), text);
}

// Decimal keeps up to 28 fraction digits or 29 integer digits, so each of these texts survives the
// round trip unchanged.
TEST(ChangeType, DecimalIsExact) {
    for (const char* text : {"0.1", "0.1234567890123456789012345678", "1234567890123456789012345678",
                             "-7922816251426433759354395033.5", "79228162514264337593543950335",
                             "0.0000000000000000000000000001", "3.1415926535897932384626433833"})
        EXPECT_EQ(ChangeType(ChangeType(text, VT_DECIMAL), VT_BSTR).Get<std::string>(), text);
    // A 29th fraction digit rounds the value to 28 places, turning the trailing 789 into 79.
    // Doubles and floats enter by their printed digits, so 1/3 gives 15 threes.
    ExpectConversions({
        {"0.12345678901234567890123456789", VT_DECIMAL, Dec("0.1234567890123456789012345679")},
        {0.1, VT_DECIMAL, Dec("0.1")},
        {1.0 / 3, VT_DECIMAL, Dec("0.333333333333333")},
        {1e20, VT_DECIMAL, Dec("100000000000000000000")},
        {-2.5, VT_DECIMAL, Dec("-2.5")},
        {0.1f, VT_DECIMAL, Dec("0.1")},
        {I8(kInt64Min), VT_DECIMAL, Dec("-9223372036854775808")},
        {I2(-7), VT_DECIMAL, Dec("-7")},
        {Dec("0.1"), VT_R8, 0.1},
        {Dec("0.3333333333333333333333333333"), VT_R8, 1.0 / 3},
        {Dec("79228162514264337593543950335"), VT_R8, 79228162514264337593543950335.0},
        {Dec("0.1"), VT_R4, 0.1f},
    });
    // One past the 29-digit maximum overflows, and so does the maximum plus .5, which rounds up.
    ExpectFailures({
        {"79228162514264337593543950336", VT_DECIMAL, DISP_E_OVERFLOW},
        {"79228162514264337593543950335.5", VT_DECIMAL, DISP_E_OVERFLOW},
        {1e29, VT_DECIMAL, DISP_E_OVERFLOW},
        {std::nan(""), VT_DECIMAL, DISP_E_OVERFLOW},
    });
}

// 16777217 needs 25 significant bits, so as a float it becomes 16777216 without an error; only
// values beyond the float range overflow.
TEST(ChangeType, FloatingNarrowingAndWidening) {
    ExpectConversions({
        {0.1, VT_R4, 0.1f},
        {3.4e38, VT_R4, 3.4e38f},
        {16777217, VT_R4, 16777216.0f},
        {1.5f, VT_R8, 1.5},
    });
    ExpectFailures({{1e39, VT_R4, DISP_E_OVERFLOW}, {-1e39, VT_R4, DISP_E_OVERFLOW}});
}

// An object converts by reading its default member and converting that value, so the cell holding
// 42 reaches integer, text and double.
TEST(ChangeType, ObjectsConvertThroughTheirDefaultMember) {
    const auto cell = std::make_shared<Cell>(Variant(42));
    ExpectConversions({
        {cell, VT_I4, 42},
        {cell, VT_BSTR, "42"},
        {cell, VT_R8, 42.0},
        {std::make_shared<Cell>(Variant("12.5")), VT_DECIMAL, Dec("12.5")},
        {std::make_shared<Cell>(Variant(2.5)), VT_I2, I2(2)},
    });
    // Converting an object to VT_DISPATCH gives back the same object instead of reading its
    // default member.
    const Variant same = ChangeType(cell, VT_DISPATCH);
    EXPECT_EQ(same.As<Cell>(), cell);
    EXPECT_TRUE(ChangeType(Variant(nullptr), VT_DISPATCH) == Variant(nullptr));
    // A default member that yields Null or another object is a mismatch, one that yields 70000
    // shows VT_I2's own overflow, and a null object or a missing default member is a mismatch.
    ExpectFailures({
        {std::make_shared<Cell>(Variant::Null()), VT_I4, DISP_E_TYPEMISMATCH},
        {std::make_shared<Cell>(Variant(cell)), VT_I4, DISP_E_TYPEMISMATCH},
        {std::make_shared<Cell>(Variant(70000)), VT_I2, DISP_E_OVERFLOW},
        {std::make_shared<Opaque>(), VT_I4, DISP_E_TYPEMISMATCH},
        {std::make_shared<Opaque>(), VT_BSTR, DISP_E_TYPEMISMATCH},
        {Variant(nullptr), VT_I4, DISP_E_TYPEMISMATCH},
        {1, VT_DISPATCH, DISP_E_TYPEMISMATCH},
        {"text", VT_DISPATCH, DISP_E_TYPEMISMATCH},
    });
    // The default member's own error passes through.
    try {
        // The member's ComError reaches the caller with its own number and description, not
        // rewritten as a conversion status.
        ChangeType(std::make_shared<Cell>(Variant("raise")), VT_I4);
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), 5);
        EXPECT_EQ(e.Description(), "refused");
    }
}

// Byte arrays, error codes and variant arrays convert only to their own type, and they also refuse
// VT_EMPTY, which every scalar accepts.
TEST(ChangeType, ErrorsAndArraysConvertOnlyToThemselves) {
    const ByteArray bytes{0, {1, 2, 3}};
    VariantArray items;
    items.items = {Variant(1), Variant("a")};
    ExpectConversions({
        {Variant(bytes), VT_BYTE_ARRAY, Variant(bytes)},
        {Variant(ErrorCode{5}), VT_ERROR, Variant(ErrorCode{5})},
    });
    // A variant array converted to itself keeps its items.
    const Variant kept = ChangeType(Variant(items), VT_VARIANT_ARRAY);
    ASSERT_EQ(kept.Type(), VT_VARIANT_ARRAY);
    EXPECT_EQ(kept.Get<VariantArray>().items.size(), 2u);
    // The last three cases use target tags ChangeType does not accept, which fail with kBadVarType
    // whatever the source, even Null.
    ExpectFailures({
        {Variant(bytes), VT_BSTR, DISP_E_TYPEMISMATCH},
        {Variant(bytes), VT_EMPTY, DISP_E_TYPEMISMATCH},
        {"abc", VT_BYTE_ARRAY, DISP_E_TYPEMISMATCH},
        {Variant(ErrorCode{5}), VT_I4, DISP_E_TYPEMISMATCH},
        {Variant(ErrorCode{5}), VT_BSTR, DISP_E_TYPEMISMATCH},
        {Variant(ErrorCode{5}), VT_EMPTY, DISP_E_TYPEMISMATCH},
        {5, VT_ERROR, DISP_E_TYPEMISMATCH},
        {Variant(items), VT_I4, DISP_E_TYPEMISMATCH},
        {5, VT_VARIANT_ARRAY, DISP_E_TYPEMISMATCH},
        {5, 13, kBadVarType},
        {5, VT_VARIANT, kBadVarType},
        {Variant::Null(), 99, kBadVarType},
    });
}

// Converting a value to its own type gives back an equal value, whether it is Empty, text or a
// decimal with trailing zeros.
TEST(ChangeType, EveryScalarConvertsToItselfUnchanged) {
    const Variant values[] = {Variant(),  I2(-3),     7,      I8(kInt64Min), 0.25f,    0.1,
                              Cy(123456), Day(-1.25), "text", true,          UI1(200), Dec("12.50")};
    for (const Variant& v : values) {
        SCOPED_TRACE(Show(v));
        EXPECT_TRUE(ChangeType(v, v.Type()) == v);
    }
}
