/*
 * Table-driven tests for the builder's value helpers: the capacity growth rule, FieldDescriptions'
 * 1-based storage, the map from ADO data types to variant kinds, and CheckVariant. CheckVariant
 * converts a value in place to a column's kind and enforces the required and size rules. Each case
 * lists its input and expected outcome, and the loops name the failing case by its values or by
 * SCOPED_TRACE. Every value CheckVariant accepts is checked a second time to show it passes again
 * unchanged.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ado/DataTypeEnum.h"
#include "automation/ComError.h"
#include "frame/ErrorNumbers.h"
#include "builder/FieldDescriptions.h"
#include "builder/GrowCapacity.h"
#include "builder/ValueChecks.h"

using automation::ByteArray;
using automation::ComError;
using automation::Currency;
using automation::Decimal;
using automation::Variant;
using namespace automation;  // VT_* codes

namespace {

// --- capacity of the description arrays ---

TEST(GrowCapacity, GrowsByAnEighthOfTheCountWithinFourAnd1024) {
    // count is the number of descriptions after an add, capacity the room before it, and expected
    // the room after GrowCapacity.
    struct Case {
        std::int32_t count, capacity, expected;
    };
    // The cases pin down one rule: when count exceeds capacity, add count/8 clamped to 4..1024,
    // and if that is still short, take count. For example {100, 64}: 100/8 = 12, 64 + 12 = 76 <
    // 100, giving 100. For {17000, 16384}: 2125 is clamped to 1024, and 16384 + 1024 = 17408.
    const Case cases[] = {
        {1, 0, 4},             // the first description makes room for 4
        {5, 4, 8},             // the fifth for 8
        {9, 8, 12},            // 9/8 = 1, at least 4
        {70, 64, 72},          // 70/8 = 8
        {100, 64, 100},        // 64 + 12 is less than the count: the count
        {9, 12, 12},           // room enough: unchanged
        {4, 4, 4},             // exactly full: unchanged
        {17000, 16384, 17408}  // 17000/8 = 2125, at most 1024
    };
    for (const Case& c : cases) {
        std::int32_t capacity = c.capacity;
        // GrowCapacity takes capacity by reference and changes it in place; nothing is returned.
        dozud::GrowCapacity(c.count, capacity);
        EXPECT_EQ(capacity, c.expected) << "count " << c.count << ", capacity " << c.capacity;
    }
}

// Add grows by the same rule: the 5th description moves 4 to 8 and the 9th moves 8 to 12. Item is
// 1-based, so descriptions 1..9 are read back by the same index they were added at.
TEST(FieldDescriptions, GrowInStepsAndKeepEveryDescriptionAtItsIndex) {
    dozud::FieldDescriptions descriptions;
    EXPECT_EQ(descriptions.Count(), 0);
    EXPECT_EQ(descriptions.Capacity(), 0);
    // The capacity expected after each of the nine adds, in order.
    const std::int32_t expectedCapacity[] = {4, 4, 4, 4, 8, 8, 8, 8, 12};
    for (std::int32_t i = 1; i <= 9; ++i) {
        dozud::FieldDescription d;
        d.Name = "F" + std::to_string(i);
        d.DataType = ado::adInteger;
        d.Size = i;
        descriptions.Add(std::move(d));
        EXPECT_EQ(descriptions.Count(), i);
        EXPECT_EQ(descriptions.Capacity(), expectedCapacity[i - 1]) << "after description " << i;
    }
    for (std::int32_t i = 1; i <= 9; ++i) {
        EXPECT_EQ(descriptions.Item(i).Name, "F" + std::to_string(i));
        EXPECT_EQ(descriptions.Item(i).Size, i);
    }
    // These are the indices just outside 1..Count on either side. Each must raise
    // errSubscriptOutOfRange; if nothing is raised, ADD_FAILURE records the index.
    for (const std::int32_t outside : {0, 10}) {
        try {
            descriptions.Item(outside);
            ADD_FAILURE() << "index " << outside;
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), automation::errSubscriptOutOfRange);
        }
    }
}

// --- kinds of values per ADO data type ---

TEST(VarTypeOfDataType, MapsEveryListedTypeAndNothingElse) {
    // dataType is the ADO type code and varType the variant kind VarTypeOfDataType must return for
    // it.
    struct Case {
        std::int32_t dataType;
        std::uint16_t varType;
    };
    // Decimal, big int, numeric and GUID travel as text, and binaries as byte arrays. Any code not
    // in the table, including adWChar, adLongVarWChar and an arbitrary 999, yields VT_EMPTY.
    const Case cases[] = {
        {ado::adSmallInt, VT_I2},
        {ado::adInteger, VT_I4},
        {ado::adSingle, VT_R4},
        {ado::adDouble, VT_R8},
        {ado::adCurrency, VT_CY},
        {ado::adDate, VT_DATE},
        {ado::adDBDate, VT_DATE},
        {ado::adDBTime, VT_DATE},
        {ado::adDBTimeStamp, VT_DATE},
        {ado::adBoolean, VT_BOOL},
        {ado::adDecimal, VT_BSTR},
        {ado::adBigInt, VT_BSTR},
        {ado::adGUID, VT_BSTR},
        {ado::adChar, VT_BSTR},
        {ado::adNumeric, VT_BSTR},
        {ado::adVarChar, VT_BSTR},
        {ado::adLongVarChar, VT_BSTR},
        {ado::adVarWChar, VT_BSTR},
        {ado::adTinyInt, VT_UI1},
        {ado::adBinary, VT_BYTE_ARRAY},
        {ado::adVarBinary, VT_BYTE_ARRAY},
        {ado::adLongVarBinary, VT_BYTE_ARRAY},
        // not in the table
        {ado::adWChar, VT_EMPTY},
        {ado::adLongVarWChar, VT_EMPTY},
        {ado::adUnsignedTinyInt, VT_EMPTY},
        {ado::adEmpty, VT_EMPTY},
        {ado::adVarNumeric, VT_EMPTY},
        {999, VT_EMPTY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dozud::VarTypeOfDataType(c.dataType), c.varType) << "type " << c.dataType;
}

// --- CheckVariant ---

constexpr std::int32_t kNoError = 0;

// One CheckVariant call: a trace label, the input value, the target kind, the size limit (0
// meaning none) and whether a value is required.
struct CheckCase {
    const char* name;
    Variant value;
    std::uint16_t varType;
    std::int32_t size;
    bool required;
    Variant expected;               // the value afterwards, when no error is expected
    std::int32_t error = kNoError;  // else the number raised
    std::string description = {};   // and its description
};

// Wraps the given bytes in a ByteArray, with 0 as its first member.
ByteArray Bytes(std::vector<std::uint8_t> bytes) {
    return ByteArray{0, std::move(bytes)};
}

TEST(CheckVariant, ConvertsAndRefusesValuesAsTheColumnKindSays) {
    // Exactly at, and one character past, the 80-character size used by the text cases.
    const std::string eighty(80, 'a');
    const std::string eightyOne(81, 'a');
    // Errors describe the variable as "Variable ='FShowName'", and too-long values add " Value = "
    // followed by the text, or by the bytes as hex (1, 0xAB, 3 gives 0x01AB03). Halves round to
    // even, so 2.5 gives 2. True becomes -1. Currency is scaled by 10000, so -30000 reads "-3".
    // The decimal 12.50 loses its trailing zero. "名称" fails size 3 because its two characters
    // count as more than three units.
    const CheckCase cases[] = {
        // missing values
        {"Empty becomes Null", Variant(), VT_BSTR, 80, false, Variant::Null()},
        {"Null stays Null", Variant::Null(), VT_I4, 0, false, Variant::Null()},
        {"Empty when required",
         Variant(),
         VT_BSTR,
         80,
         true,
         {},
         dozud::errFieldRequired,
         "Variable ='FShowName'"},
        {"Null when required",
         Variant::Null(),
         VT_I4,
         0,
         true,
         {},
         dozud::errFieldRequired,
         "Variable ='FShowName'"},
        // conversions
        {"text to int", Variant("12"), VT_I4, 0, true, Variant(std::int32_t{12})},
        {"text that is no number",
         Variant("abc"),
         VT_I4,
         0,
         false,
         {},
         dozud::errTypeMismatch,
         "Variable ='FShowName'"},
        {"beyond 32 bits",
         Variant("99999999999"),
         VT_I4,
         0,
         false,
         {},
         dozud::errOverflow,
         "Variable ='FShowName'"},
        {"beyond 16 bits",
         Variant(std::int32_t{40000}),
         VT_I2,
         0,
         false,
         {},
         dozud::errOverflow,
         "Variable ='FShowName'"},
        {"half rounds to even", Variant(2.5), VT_I4, 0, false, Variant(std::int32_t{2})},
        {"boolean to small int", Variant(true), VT_I2, 0, false, Variant(std::int16_t{-1})},
        {"int to text", Variant(std::int32_t{5}), VT_BSTR, 0, false, Variant("5")},
        {"decimal to text", Variant(*Decimal::Parse("12.50")), VT_BSTR, 0, false, Variant("12.5")},
        {"double to text", Variant(12.25), VT_BSTR, 0, false, Variant("12.25")},
        {"currency to text", Variant(Currency::FromScaled(-30000)), VT_BSTR, 0, false, Variant("-3")},
        {"same kind is left alone", Variant(std::int32_t{7}), VT_I4, 0, true, Variant(std::int32_t{7})},
        {"kind 0 leaves the value as it is", Variant(1.5), VT_EMPTY, 0, false, Variant(1.5)},
        {"unknown target kind passes the conversion's status",
         Variant("1"),
         0x0FFF,
         0,
         false,
         {},
         automation::DISP_E_BADVARTYPE,
         "Variable ='FShowName'"},
        // text
        {"empty text stays empty", Variant(""), VT_BSTR, 80, false, Variant("")},
        {"empty text when required",
         Variant(""),
         VT_BSTR,
         80,
         true,
         {},
         dozud::errFieldRequired,
         "Variable ='FShowName'"},
        {"text as long as the size", Variant(eighty), VT_BSTR, 80, true, Variant(eighty)},
        {"text longer than the size",
         Variant(eightyOne),
         VT_BSTR,
         80,
         true,
         {},
         dozud::errValueTooLong,
         "Variable ='FShowName' Value = " + eightyOne},
        {"double-byte text is measured in storage units",
         Variant("名称"),
         VT_BSTR,
         3,
         false,
         {},
         dozud::errValueTooLong,
         "Variable ='FShowName' Value = 名称"},
        {"size 0 sets no limit", Variant(eightyOne), VT_BSTR, 0, true, Variant(eightyOne)},
        {"a number converted to text is measured too",
         Variant(std::int32_t{123456}),
         VT_BSTR,
         5,
         false,
         {},
         dozud::errValueTooLong,
         "Variable ='FShowName' Value = 123456"},
        // bytes
        {"no bytes become Null", Variant(Bytes({})), VT_BYTE_ARRAY, 4, false, Variant::Null()},
        {"no bytes when required",
         Variant(Bytes({})),
         VT_BYTE_ARRAY,
         4,
         true,
         {},
         dozud::errFieldRequired,
         "Variable ='FShowName'"},
        {"bytes within the size", Variant(Bytes({1, 2})), VT_BYTE_ARRAY, 2, true, Variant(Bytes({1, 2}))},
        {"more bytes than the size",
         Variant(Bytes({1, 0xAB, 3})),
         VT_BYTE_ARRAY,
         2,
         true,
         {},
         dozud::errValueTooLong,
         "Variable ='FShowName' Value = 0x01AB03"},
    };
    // value is copied because CheckVariant rewrites its argument in place; the case's own value
    // must stay intact for the trace.
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        Variant value = c.value;
        try {
            dozud::CheckVariant("FShowName", value, c.varType, c.size, c.required);
            // This is reached only when nothing was thrown, so a case that expects an error fails
            // here.
            EXPECT_EQ(c.error, kNoError) << "nothing was raised";
            EXPECT_EQ(value, c.expected);
            // A value normalised once passes the same check again unchanged.
            Variant again = value;
            dozud::CheckVariant("FShowName", again, c.varType, c.size, c.required);
            EXPECT_EQ(again, value);
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), c.error) << e.what();
            EXPECT_EQ(e.Source(), "DURER.Globals.CheckVariant");
            EXPECT_EQ(e.Description(), c.description);
        }
    }
}

}  // namespace
