// The command line's JSON form of automation values, both ways.
#include <gtest/gtest.h>

#include <functional>

#include "JsonValues.h"
#include "SmallStack.h"
#include "automation/NamedValues.h"
#include "automation/ValueList.h"

using namespace automation;

namespace {

Variant In(const std::string& json) {
    return carditem::FromJson(carditem::ParseJson(json, "the value"));
}

// The E_INVALIDARG number of `work`'s ComError, or 0 when it raised none.
std::int32_t RaisedNumber(const std::function<void()>& work) {
    try {
        work();
    } catch (const ComError& e) {
        // Every ComError raised here must carry a description as well as a number.
        EXPECT_FALSE(e.Description().empty());
        return e.Number();
    }
    // Reached only when `work` returned normally. An exception other than ComError is not caught
    // here and fails the test.
    return 0;
}

// Plain JSON numbers become I4 while they fit in 32 bits and R8 beyond that: -2147483648 stays I4,
// while 2147483648, one above the largest I4, becomes R8. The typed forms choose their type
// through `$vt`.
TEST(JsonValues, ScalarsComeInAsTheirAutomationTypes) {
    struct Case {
        const char* json;
        std::uint16_t vt;
        const char* text;  // the value as text, "" for none
    } cases[] = {
        {"7", VT_I4, "7"},
        {"-2147483648", VT_I4, "-2147483648"},
        {"2147483648", VT_R8, "2147483648"},
        {"1.5", VT_R8, "1.5"},
        {"\"资产\"", VT_BSTR, "资产"},
        {"true", VT_BOOL, "True"},
        {"null", VT_NULL, ""},
        {R"({"$vt": "I2", "value": 5})", VT_I2, "5"},
        {R"({"$vt": "DECIMAL", "value": "12.345"})", VT_DECIMAL, "12.345"},
        {R"({"$vt": "CY", "value": "1.25"})", VT_CY, "1.25"},
        {R"({"$date": "2024-02-29T13:45:00"})", VT_DATE, "2024-02-29 13:45:00"},
        {R"({"$empty": true})", VT_EMPTY, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Variant v = In(c.json);
        EXPECT_EQ(v.Type(), c.vt);
        // An empty expected text skips the ToString check, for types that have no text.
        if (*c.text) {
            EXPECT_EQ(v.ToString(), c.text);
        }
    }
    EXPECT_TRUE(In(R"({"$missing": true})").IsMissing());
    EXPECT_EQ(In(R"({"$bytes": "AAH/"})").Get<ByteArray>().bytes, (std::vector<std::uint8_t>{0, 1, 255}));
}

TEST(JsonValues, ContainersKeepTheirOrder) {
    // Keys are given out of alphabetical order so that any sorting would show. Names are numbered
    // from 1, and ToJson writes the keys back in the same order with no spaces.
    const Variant v = In(R"({"b": 1, "a": [1, "x"], "c": {"d": null}})");
    auto nv = v.As<NamedValues>();
    ASSERT_TRUE(nv);
    EXPECT_EQ(nv->Name(1), "b");
    EXPECT_EQ(nv->Name(2), "a");
    EXPECT_EQ(nv->Value("a").As<ValueList>()->Count(), 2);
    EXPECT_EQ(carditem::ToJson(v), R"({"b":1,"a":[1,"x"],"c":{"d":null}})");
}

TEST(JsonValues, ValuesGoOutExactly) {
    struct Case {
        Variant value;
        const char* json;
    } cases[] = {
        {Variant(), R"({"$empty":true})"},
        {Variant::Null(), "null"},
        {Variant(nullptr), "null"},
        {Variant(true), "true"},
        {Variant(std::int16_t{-3}), "-3"},
        {Variant(0.1), "0.1"},
        {*Decimal::Parse("12.50"), "12.5"},
        {Variant(Currency{12345}), "1.2345"},
        {Variant("a\"b\\c\n"), R"("a\"b\\c\n")"},
        {Variant(ByteArray{0, {0, 1, 255}}), R"({"$bytes":"AAH/"})"},
        {Variant(*Date::FromParts({2024, 3, 1, 0, 0, 0})), R"({"$date":"2024-03-01T00:00:00"})"},
    };
    // Output is compact and shortest: Decimal 12.50 loses its trailing zero, and Currency{12345}
    // comes out as 1.2345, four decimal places below the stored integer.
    for (const auto& c : cases) EXPECT_EQ(carditem::ToJson(c.value), c.json);
}

TEST(JsonValues, EveryMalformedFormIsAnInvalidArgument) {
    // A million digits given as the text of an I4 must be refused as an invalid argument, like any
    // other bad number.
    const std::string huge(1 << 20, '7');
    for (const std::string& json : std::vector<std::string>{
             R"({"$vt": "NOPE", "value": 1})", R"({"$vt": 5, "value": 1})", R"({"$vt": "I4"})",
             R"({"$vt": "I4", "value": 1, "x": 2})",
             // Status codes take 32 bits, nothing else.
             R"({"$vt": "ERROR", "value": 1e300})", R"({"$vt": "ERROR", "value": "x"})",
             R"({"$vt": "ERROR", "value": 4294967296})", R"({"$vt": "ERROR", "value": -2147483649})",
             R"({"$vt": "ERROR", "value": 1.5})", R"({"$vt": "ERROR", "value": null})",
             // Numbers out of their type's range, and texts that are no numbers.
             R"({"$vt": "I2", "value": 70000})", R"({"$vt": "I4", "value": "x"})",
             R"({"$vt": "I4", "value": 1e300})", R"({"$vt": "I8", "value": 1e300})",
             R"({"$vt": "I8", "value": 18446744073709551615})", R"({"$vt": "UI1", "value": -1})",
             R"({"$vt": "R4", "value": 1e300})", R"({"$vt": "CY", "value": 1e300})",
             R"({"$vt": "DECIMAL", "value": 1e300})", R"({"$vt": "DECIMAL", "value": "abc"})",
             R"({"$vt": "DATE", "value": 1e300})", R"({"$vt": "DATE", "value": "yesterday"})",
             R"({"$vt": "BOOL", "value": "maybe"})", "{\"$vt\": \"I4\", \"value\": \"" + huge + "\"}",
             // Containers where a scalar belongs.
             R"({"$vt": "BOOL", "value": [1]})", R"({"$vt": "I4", "value": {"a": 1}})",
             R"({"$vt": "BSTR", "value": {"$missing": true}})",
             // The other typed forms.
             R"({"$bytes": 5})", R"({"$bytes": "***"})", R"({"$bytes": "AA", "x": 1})", R"({"$date": 5})",
             R"({"$date": "2024-13-01T00:00:00"})", R"({"$date": "2024-02-29T13:45:00", "$bytes": ""})",
             R"({"$missing": false})", R"({"$missing": 1})", R"({"$empty": "yes"})",
             // Nested anywhere.
             R"([1, {"a": {"$vt": "I2", "value": 70000}}])",
             // Numbers beyond a double, and no JSON at all.
             "1e400", "-1e400", "[1e400]", "", "[1,", "{\"a\" 1}", "nul"}) {
        SCOPED_TRACE(json.substr(0, 80));
        EXPECT_EQ(RaisedNumber([&] { In(json); }), E_INVALIDARG);
    }
}

TEST(JsonValues, EdgesOfTheTypedFormsComeIn) {
    // Status codes are accepted both signed and unsigned. 2147614724 is 0x80020004 read unsigned,
    // and it is stored as the signed -2147352572.
    EXPECT_EQ(In(R"({"$vt": "ERROR", "value": -2147352572})").Get<ErrorCode>().scode, -2147352572);
    EXPECT_EQ(In(R"({"$vt": "ERROR", "value": 2147614724})").Get<ErrorCode>().scode,
              static_cast<std::int32_t>(0x80020004u));
    EXPECT_EQ(In(R"({"$vt": "R8", "value": 1e300})").Get<double>(), 1e300);
    // Bare integers beyond the I4 range become R8, even where they would fit in 64 bits.
    EXPECT_EQ(In("18446744073709551615").Type(), VT_R8);
    EXPECT_EQ(In("-9223372036854775808").Type(), VT_R8);
    const std::string huge(1 << 20, 'x');
    // Length alone is no reason to refuse a string: 1 MiB of text comes in whole.
    EXPECT_EQ(In("\"" + huge + "\"").Get<std::string>().size(), huge.size());
    EXPECT_EQ(In(R"({"a": {"$missing": true}})").As<NamedValues>()->Value("a").IsMissing(), true);
}

// Text nested 100 000 deep, a tree of that depth built by other means, and a value that holds
// itself all end in a clean error on a 256 KiB stack; the limit itself is reached exactly.
TEST(JsonValues, DepthIsLimitedBothWaysOnASmallStack) {
    const std::string deep(100000, '[');
    const std::string deepObjects = [] {
        std::string s;
        for (int i = 0; i < 100000; ++i) s += "{\"a\":";
        return s;
    }();
    const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    nlohmann::ordered_json tree = nlohmann::ordered_json::array();
    // Built directly as a JSON tree 100 000 arrays deep, so FromJson's own depth check is tested
    // without going through the parser.
    for (int i = 0; i < 100000; ++i) tree = nlohmann::ordered_json::array({std::move(tree)});
    auto selfHolding = ValueList::New();
    // A list that holds itself. ToJson has to detect the cycle and raise, and the test expects
    // that as E_FAIL rather than E_INVALIDARG.
    selfHolding->Add(Variant(selfHolding));
    Variant deepList(ValueList::New());
    // Starting from one empty list and wrapping it kMaxJsonDepth-1 times gives exactly
    // kMaxJsonDepth levels, the most that ToJson may write.
    for (int i = 1; i < carditem::kMaxJsonDepth; ++i) {
        auto outer = ValueList::New();
        outer->Add(deepList);
        deepList = Variant(outer);
    }

    // Results are gathered on the small-stack thread and checked only after that thread has
    // joined.
    std::int32_t numbers[7] = {};
    std::string atLimit;
    // Nothing may escape the body, so every failure inside it must come out as a ComError caught
    // by RaisedNumber.
    EXPECT_FALSE(testsupport::OnSmallStack([&] {
        numbers[0] = RaisedNumber([&] { In(deep); });
        numbers[1] = RaisedNumber([&] { In(deepObjects); });
        numbers[2] = RaisedNumber([&] { carditem::FromJson(tree); });
        numbers[3] = RaisedNumber([&] { carditem::ToJson(Variant(selfHolding)); });
        // One level over the limit is refused; the next line shows that exactly the limit comes
        // in.
        numbers[4] = RaisedNumber([&] { In(nested(carditem::kMaxJsonDepth + 1)); });
        numbers[5] = RaisedNumber([&] { In(nested(carditem::kMaxJsonDepth)); });
        numbers[6] = RaisedNumber([&] { atLimit = carditem::ToJson(deepList); });
    }));
    // Clearing the only item breaks the self-reference once the checks that need it are done.
    selfHolding->SetItem(1, Variant());
    EXPECT_EQ(numbers[0], E_INVALIDARG);
    EXPECT_EQ(numbers[1], E_INVALIDARG);
    EXPECT_EQ(numbers[2], E_INVALIDARG);
    EXPECT_EQ(numbers[3], E_FAIL);
    EXPECT_EQ(numbers[4], E_INVALIDARG);
    EXPECT_EQ(numbers[5], 0);
    EXPECT_EQ(numbers[6], 0);
    // Writing a tree at the limit gives kMaxJsonDepth opening brackets followed by as many closing
    // ones.
    EXPECT_EQ(atLimit, nested(carditem::kMaxJsonDepth));
    // Brackets inside a string are text.
    EXPECT_EQ(In("\"" + deep + "\"").Get<std::string>(), deep);
}

TEST(JsonValues, ErrorObjectCarriesNumberStatusSourceAndDescription) {
    // A small number such as 5 is shown as status 0x800A0005. A number that is already a full
    // status, such as 0x80044041, keeps that status and is written signed as -2147205055. Quotes
    // in the description are escaped.
    EXPECT_EQ(carditem::ErrorToJson(ComError(5, "Src", "bad \"x\"")),
              R"({"error":{"number":5,"status":"0x800A0005","source":"Src","description":"bad \"x\""}})");
    EXPECT_EQ(carditem::ErrorToJson(ComError(static_cast<std::int32_t>(0x80044041), "S", "42")),
              R"({"error":{"number":-2147205055,"status":"0x80044041","source":"S","description":"42"}})");
}

}  // namespace
