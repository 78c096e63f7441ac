/*
 * Checks that ValuesToBytes writes a NamedValues container into a zero-based byte array, and that
 * BytesToValues reads it back with the same names, order, kinds and nested contents. ExpectSame is
 * the comparison every round trip uses; it walks containers, lists and arrays recursively. Nested
 * and NestedArrayBytes build inputs at a chosen depth, so that the 64-level limit can be checked
 * from both the writing and the reading side. Those checks run on a small stack through
 * OnSmallStack and RaisedOnSmallStack. Malformed or unsupported input must raise a ComError.
 */
#include <gtest/gtest.h>

#include <exception>
#include <functional>

#include "SmallStack.h"
#include "automation/ComError.h"
#include "automation/Utility.h"
#include "automation/ValueList.h"
#include "ledger/ValueBytes.h"

namespace {

using automation::ComError;
using automation::NamedValues;
using automation::ValueList;
using automation::Variant;
using dozud::BytesToValues;
using dozud::ValuesToBytes;

// Values equal as saved containers compare them: nested containers by their contents.
void ExpectSame(const Variant& expected, const Variant& actual, const std::string& where) {
    // Containers are compared entry by entry, so order counts. Each failure message carries a path
    // built from names, one-based list positions and zero-based array indexes, e.g.
    // "values.list(1).FName".
    if (const auto values = expected.As<NamedValues>()) {
        const auto other = actual.As<NamedValues>();
        ASSERT_TRUE(other) << where;
        const auto a = values->Entries(), b = other->Entries();
        ASSERT_EQ(a.size(), b.size()) << where;
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].first, b[i].first) << where;
            ExpectSame(a[i].second, b[i].second, where + "." + a[i].first);
        }
    } else if (const auto list = expected.As<ValueList>()) {
        const auto other = actual.As<ValueList>();
        ASSERT_TRUE(other) << where;
        const auto a = list->Items(), b = other->Items();
        ASSERT_EQ(a.size(), b.size()) << where;
        for (std::size_t i = 0; i < a.size(); ++i)
            ExpectSame(a[i], b[i], where + "(" + std::to_string(i + 1) + ")");
    } else if (expected.Holds<automation::VariantArray>()) {
        ASSERT_TRUE(actual.Holds<automation::VariantArray>()) << where;
        const auto& a = expected.Get<automation::VariantArray>();
        const auto& b = actual.Get<automation::VariantArray>();
        EXPECT_EQ(a.lowerBound, b.lowerBound) << where;
        ASSERT_EQ(a.items.size(), b.items.size()) << where;
        for (std::size_t i = 0; i < a.items.size(); ++i)
            ExpectSame(a.items[i], b.items[i], where + "[" + std::to_string(i) + "]");
    } else {
        // Every other value, including texts, numbers, dates and the null, empty and missing
        // markers, is compared with Variant equality.
        EXPECT_EQ(expected, actual) << where;
    }
}

// Names are set in no sorted order ("Z" before "a"), so reading back must keep insertion order.
// The same list object is reached twice, once directly and once inside the array.
TEST(ValueBytes, EveryKindOfValueComesBackInOrder) {
    auto inner = NamedValues::New();
    inner->SetValue("FName", Variant("折旧"));
    auto list = ValueList::New();
    list->Add(Variant(inner));
    list->Add(Variant::Null());
    auto values = NamedValues::New();
    values->SetValue("Z", Variant(std::int32_t{-7}));
    values->SetValue("a", Variant(std::int16_t{3}));
    values->SetValue("long", Variant(std::int64_t{1} << 40));
    values->SetValue("single", Variant(1.25f));
    values->SetValue("double", Variant(-0.1));
    values->SetValue("money", Variant(automation::Currency::FromScaled(-123456789)));
    values->SetValue("day", Variant(automation::Date{45000.5}));
    values->SetValue("text", Variant("line\r\nbreak"));
    values->SetValue("flag", Variant(true));
    values->SetValue("byte", Variant(std::uint8_t{200}));
    values->SetValue("decimal", Variant(*automation::Decimal::Parse("-12345678901234567890.123")));
    values->SetValue("error", Variant::Missing());
    values->SetValue("empty", Variant());
    values->SetValue("null", Variant::Null());
    values->SetValue("bytes", Variant(automation::ByteArray{1, {0, 1, 255}}));
    values->SetValue("array",
                     Variant(automation::VariantArray{0, {Variant(1), Variant("two"), Variant(list)}}));
    values->SetValue("nothing", Variant(nullptr));
    values->SetValue("list", Variant(list));

    // The saved form must be a byte array starting at index 0.
    const Variant bytes = ValuesToBytes(*values);
    ASSERT_TRUE(bytes.Holds<automation::ByteArray>());
    EXPECT_EQ(bytes.Get<automation::ByteArray>().lowerBound, 0);
    const auto back = BytesToValues(bytes);
    ExpectSame(Variant(values), Variant(back), "values");
    // The decimal's text is checked apart from ExpectSame, so all 23 of its digits must survive
    // exactly.
    EXPECT_EQ(back->Value("decimal").Get<automation::Decimal>().ToString(), "-12345678901234567890.123");
}

TEST(ValueBytes, AnEmptyContainerComesBackEmpty) {
    EXPECT_EQ(BytesToValues(ValuesToBytes(*NamedValues::New()))->Count(), 0);
}

// There are two refusals: a value holding an object of another kind, and a container that reaches
// itself through a list. Each must raise errTypeMismatch.
TEST(ValueBytes, ObjectsThatCannotBeSavedRaiseTypeMismatch) {
    auto foreign = NamedValues::New();
    foreign->SetValue("util", Variant(automation::Utility::Instance()));
    auto looping = NamedValues::New();
    auto list = ValueList::New();
    list->Add(Variant(looping));
    looping->SetValue("self", Variant(list));
    for (const auto& values : {foreign, looping}) {
        try {
            ValuesToBytes(*values);
            ADD_FAILURE() << "saved";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), automation::errTypeMismatch);
        }
    }
    looping->SetValue("self", Variant());  // break the cycle for the reference counts
}

using testsupport::OnSmallStack;
using testsupport::RaisedOnSmallStack;

// How values nest: the container's entry "k" holds level 1, and each level the next one, down to
// the text "deep" at level `levels`.
enum class Nesting { Containers, Lists, Arrays };

// Builds from the inside out: the loop wraps "deep" levels - 1 times and the top container adds
// the last level. For example, Nested(n, 64) puts the text at level 64, and levels 1 puts it
// directly under "k".
automation::Ref<NamedValues> Nested(Nesting nesting, int levels) {
    Variant value("deep");
    for (int level = levels; level > 1; --level) {
        if (nesting == Nesting::Containers) {
            auto inner = NamedValues::New();
            inner->SetValue("k", value);
            value = Variant(inner);
        } else if (nesting == Nesting::Lists) {
            auto inner = ValueList::New();
            inner->Add(value);
            value = Variant(inner);
        } else {
            value = Variant(automation::VariantArray{0, {value}});
        }
    }
    auto top = NamedValues::New();
    top->SetValue("k", value);
    return top;
}

// Saved bytes of an entry "k" holding `arrays` one-item arrays nested in each other around the text
// "deep": the text lies at level arrays + 1.
std::vector<std::uint8_t> NestedArrayBytes(int arrays) {
    std::vector<std::uint8_t> bytes{'N', 'V', 'B', '1', 1, 0, 0, 0, 1, 0, 0,  0,
                                    '1', 1,   1,   0,   0, 0, 1, 0, 0, 0, 'k'};
    // Each iteration adds one array level; the test below checks this layout against the writer's
    // own output.
    for (int i = 0; i < arrays; ++i) bytes.insert(bytes.end(), {0x0C, 0x20, 0, 0, 0, 0, 1, 0, 0, 0});
    bytes.insert(bytes.end(), {0x08, 0, 4, 0, 0, 0, 'd', 'e', 'e', 'p'});
    return bytes;
}

// The deepest nesting that both writer and reader accept; the error text checked below names the
// same number.
constexpr int kDeepest = 64;

// Nesting down to 64 levels is saved and read back, also on a worker's small stack; one level more
// is refused alike by the writer and the reader, with a clean error and not a crash.
TEST(ValueBytes, NestingIsBoundedAlikeWhenWritingAndReading) {
    for (const Nesting nesting : {Nesting::Containers, Nesting::Lists, Nesting::Arrays}) {
        SCOPED_TRACE(static_cast<int>(nesting));
        const auto deepest = Nested(nesting, kDeepest);
        automation::Ref<NamedValues> back;
        // Sixty-four levels must save and read back with OnSmallStack reporting nothing, even on
        // the reduced stack.
        EXPECT_FALSE(OnSmallStack([&] { back = BytesToValues(ValuesToBytes(*deepest)); }));
        ASSERT_TRUE(back);
        ExpectSame(Variant(deepest), Variant(back), "deepest");

        const auto tooDeep = Nested(nesting, kDeepest + 1);
        // Sixty-five levels must already be refused while writing.
        const ComError e = RaisedOnSmallStack([&] { ValuesToBytes(*tooDeep); });
        EXPECT_EQ(e.Number(), automation::errInvalidProcedureCall);
        EXPECT_NE(e.Description().find("nested more than 64 deep"), std::string::npos) << e.Description();
    }
    // The reader draws the line at the same level: what the writer makes of 64 levels it reads, the
    // same bytes one level deeper it refuses.
    EXPECT_EQ(ValuesToBytes(*Nested(Nesting::Arrays, kDeepest)).Get<automation::ByteArray>().bytes,
              NestedArrayBytes(kDeepest - 1));
    // Since kDeepest - 1 wraps equal the writer's 64 levels, kDeepest wraps lie exactly one level
    // deeper, and the reader must refuse them.
    const ComError e = RaisedOnSmallStack([] {
        BytesToValues(Variant(automation::ByteArray{0, NestedArrayBytes(kDeepest)}));
    });
    EXPECT_EQ(e.Number(), automation::errInvalidProcedureCall);
    EXPECT_NE(e.Description().find("nested more than 64 deep"), std::string::npos) << e.Description();
}

TEST(ValueBytes, ReadingRefusesWhatWasNotSavedAsAContainer) {
    try {
        // A text, even one spelling the first four saved bytes, is not a byte array, so it fails
        // on its type.
        BytesToValues(Variant("NVB1"));
        ADD_FAILURE() << "read a text";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), automation::errTypeMismatch);
    }
    auto saved = NamedValues::New();
    saved->SetValue("k", Variant("value"));
    const auto good = ValuesToBytes(*saved).Get<automation::ByteArray>().bytes;
    const std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
    auto trailing = good;
    trailing.push_back(0);
    auto badMark = good;
    badMark[0] = 'X';
    auto badType = good;
    badType[good.size() - 11] = 0x7F;  // the type of "value": before its 4 bytes of length and 5 of text
    // The empty input, one byte short, one byte extra, a wrong first byte and an unknown value
    // type must each fail with errInvalidProcedureCall.
    std::vector<std::vector<std::uint8_t>> bad{{}, truncated, trailing, badMark, badType};
    // Nesting deep enough to exhaust the stack if it were followed.
    std::vector<std::uint8_t> deep(good.begin(), good.begin() + 4 + 4 + 4 + 1 + 1);  // mark, bag, "1", kind
    deep.insert(deep.end(), {1, 0, 0, 0, 1, 0, 0, 0, 'k'});                          // one entry "k"
    // 100000 array levels far exceed the limit, so reading must end with the error at level 65
    // instead of overflowing the small stack.
    for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), {0x0C, 0x20, 0, 0, 0, 0, 1, 0, 0, 0});
    bad.push_back(deep);
    for (const auto& bytes : bad) {
        const ComError e = RaisedOnSmallStack([&] {
            BytesToValues(Variant(automation::ByteArray{0, bytes}));
        });
        EXPECT_EQ(e.Number(), automation::errInvalidProcedureCall) << bytes.size() << ": " << e.Description();
    }
}

}  // namespace
