// The command line's JSON form of automation values, both ways.
#include <gtest/gtest.h>

#include "JsonValues.h"
#include "automation/NamedValues.h"
#include "automation/ValueList.h"

using namespace automation;

namespace {

Variant In(const char* json) { return carditem::FromJson(nlohmann::ordered_json::parse(json)); }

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
        if (*c.text) {
            EXPECT_EQ(v.ToString(), c.text);
        }
    }
    EXPECT_TRUE(In(R"({"$missing": true})").IsMissing());
    EXPECT_EQ(In(R"({"$bytes": "AAH/"})").Get<ByteArray>().bytes, (std::vector<std::uint8_t>{0, 1, 255}));
}

TEST(JsonValues, ContainersKeepTheirOrder) {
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
    for (const auto& c : cases) EXPECT_EQ(carditem::ToJson(c.value), c.json);
}

TEST(JsonValues, BadFormsAreRefusedByName) {
    for (const char* json : {R"({"$vt": "NOPE", "value": 1})", R"({"$date": "yesterday"})", R"({"$bytes": "***"})",
                             R"({"$vt": "I2", "value": 70000})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(In(json), ComError);
    }
}

TEST(JsonValues, ErrorObjectCarriesNumberStatusSourceAndDescription) {
    EXPECT_EQ(carditem::ErrorToJson(ComError(5, "Src", "bad \"x\"")),
              R"({"error":{"number":5,"status":"0x800A0005","source":"Src","description":"bad \"x\""}})");
    EXPECT_EQ(carditem::ErrorToJson(ComError(static_cast<std::int32_t>(0x80044041), "S", "42")),
              R"({"error":{"number":-2147205055,"status":"0x80044041","source":"S","description":"42"}})");
}

}  // namespace
