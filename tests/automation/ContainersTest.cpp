/*
 * Exercises the NamedValues and ValueList containers and the Utility helpers through their typed
 * C++ methods and through the late-bound Invoke path that scripts use, so several behaviours are
 * checked on both routes. The NamedValues tests cover keys that match without case, replacing in
 * place, lookups, clones, the default member and writers on many threads. The ValueList tests
 * cover one-based bounds and independent clones. The dispatch tests pin the error numbers a bad
 * late-bound call yields. The Utility tests cover marker substitution, storage-length counting and
 * the Null fallback.
 */
#include <gtest/gtest.h>

#include <thread>

#include "automation/NamedValues.h"
#include "automation/Utility.h"
#include "automation/ValueList.h"

using namespace automation;

namespace {

// Calls the member by name through the object's dispatch table instead of a typed method. args is
// passed by reference, so values that the member writes back, as Lookup and Add do, are visible to
// the caller afterwards.
Variant CallByName(const ObjectRef& obj, std::string_view name, Args& args, InvokeKind kind = InvokeKind::Method) {
    return obj->Invoke(name, kind, args);
}

}  // namespace

// The second SetValue differs only in case, so it replaces the value of the existing entry. The
// count stays 1, Name(1) keeps the first spelling and an upper-case read still finds the entry.
// Positions are one-based.
TEST(NamedValues, KeysCompareWithoutCaseAndKeepFirstSpelling) {
    auto nv = NamedValues::New();
    nv->SetValue("FShowName", Variant("Colour"));
    nv->SetValue("fshowname", Variant("Color"));
    EXPECT_EQ(nv->Count(), 1);
    EXPECT_EQ(nv->Name(1), "FShowName");
    EXPECT_EQ(nv->Value("FSHOWNAME"), Variant("Color"));
}

// Setting "a" again updates the value in its original slot rather than moving it to the end, so
// the order stays a, b.
TEST(NamedValues, ReplacingKeepsPositionAndCount) {
    auto nv = NamedValues::New();
    nv->SetValue("a", Variant(1));
    nv->SetValue("b", Variant(2));
    nv->SetValue("a", Variant(3));
    ASSERT_EQ(nv->Count(), 2);
    EXPECT_EQ(nv->Name(1), "a");
    EXPECT_EQ(nv->Name(2), "b");
    EXPECT_EQ(nv->Value("a"), Variant(3));
}

// On a miss the typed Lookup leaves out untouched. The late-bound call uses lower-case "lookup",
// so member names also match without case, and the found value lands in its second argument.
TEST(NamedValues, LookupOfAbsentKeyIsFalseAndChangesNothing) {
    auto nv = NamedValues::New();
    nv->SetValue("x", Variant(1));
    Variant out("untouched");
    EXPECT_FALSE(nv->Lookup("y", &out));
    EXPECT_EQ(out, Variant("untouched"));
    EXPECT_EQ(nv->Count(), 1);
    Args args{Variant("x"), Variant()};
    EXPECT_EQ(CallByName(nv, "lookup", args), Variant(true));
    EXPECT_EQ(args[1], Variant(1));  // written back by reference
}

// An absent key returns whatever default is passed, Null included. Value on an absent key throws
// errInvalidProcedureCall with the key in its description, and Name on an empty collection throws
// as well.
TEST(NamedValues, ValueOrDefaultAndAbsentValueError) {
    auto nv = NamedValues::New();
    EXPECT_EQ(nv->ValueOrDefault("otherid", Variant("")), Variant(""));
    EXPECT_EQ(nv->ValueOrDefault("otherid", Variant::Null()), Variant::Null());
    try {
        nv->Value("missing");
        FAIL() << "absent key read without error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), errInvalidProcedureCall);
        EXPECT_NE(e.Description().find("missing"), std::string::npos);
    }
    EXPECT_THROW(nv->Name(1), ComError);
}

// The clone is reached through dispatch and converted back with As. Changing or adding to it must
// leave the source's value and count alone.
TEST(NamedValues, CloneIsIndependent) {
    auto nv = NamedValues::New();
    nv->SetValue("a", Variant(1));
    Args none;
    auto clone = CallByName(nv, "Clone", none).As<NamedValues>();
    ASSERT_TRUE(clone);
    clone->SetValue("a", Variant(2));
    clone->SetValue("b", Variant(3));
    EXPECT_EQ(nv->Value("a"), Variant(1));
    EXPECT_EQ(nv->Count(), 1);
    EXPECT_EQ(clone->Count(), 2);
}

// The empty name addresses the default member: a put takes the key and then the value, and a get
// takes the key, matched without case. PutRef on Value stores an object, which reads back as the
// same instance.
TEST(NamedValues, DefaultMemberReadsAndWritesLikeValue) {
    auto nv = NamedValues::New();
    Args put{Variant("k"), Variant(7)};
    CallByName(nv, "", put, InvokeKind::PropertyPut);
    Args get{Variant("K")};
    EXPECT_EQ(CallByName(nv, "", get, InvokeKind::PropertyGet), Variant(7));
    auto inner = ValueList::New();
    Args set{Variant("list"), Variant(inner)};
    CallByName(nv, "Value", set, InvokeKind::PropertyPutRef);
    EXPECT_EQ(nv->Value("list").As<ValueList>(), inner);
}

// Eight threads each add 500 unique keys and all overwrite one common key, so the final count must
// be exactly 8 × 500 + 1 = 4001. Any insert lost or duplicated under contention changes that
// count. Each lambda holds its own copy of the nv reference.
TEST(NamedValues, ManyThreadsAddDistinctKeys) {
    auto nv = NamedValues::New();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([nv, t] {
            for (int i = 0; i < 500; ++i) {
                nv->SetValue("k" + std::to_string(t) + "_" + std::to_string(i), Variant(i));
                nv->SetValue("shared", Variant(t));
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(nv->Count(), 8 * 500 + 1);
    EXPECT_EQ(nv->Value("k7_499"), Variant(499));
}

// An empty list reports bounds 1 to 0, and in every state tested UpperBound equals Count. Add
// through dispatch writes the new item's index into its second argument. Index 0 and index Count+1
// are out of range.
TEST(ValueList, BoundsFollowCount) {
    auto list = ValueList::New();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->LowerBound(), 1);
    EXPECT_EQ(list->UpperBound(), 0);
    Args add{Variant("first")};
    CallByName(list, "Add", add);
    EXPECT_EQ(add[1], Variant(1));  // the index by reference tells where the item went
    EXPECT_EQ(list->LowerBound(), 1);
    EXPECT_EQ(list->UpperBound(), 1);
    EXPECT_EQ(list->Count(), 1);
    list->Add(Variant("second"));
    EXPECT_EQ(list->Item(2), Variant("second"));
    list->SetItem(1, Variant("one"));
    EXPECT_EQ(list->Item(1), Variant("one"));
    EXPECT_THROW(list->Item(0), ComError);
    EXPECT_THROW(list->Item(3), ComError);
}

// The same independence check as for NamedValues, here through the typed Clone.
TEST(ValueList, CloneIsIndependent) {
    auto list = ValueList::New();
    list->Add(Variant(1));
    auto clone = list->Clone();
    clone->SetItem(1, Variant(2));
    clone->Add(Variant(3));
    EXPECT_EQ(list->Item(1), Variant(1));
    EXPECT_EQ(list->Count(), 1);
}

// An unknown name fails with DISP_E_UNKNOWNNAME and carries the name in its description. Lookup
// accepts the two arguments used earlier but rejects three or none with DISP_E_BADPARAMCOUNT, and
// it refuses a Missing value in its required first slot.
TEST(Dispatch, WrongCallsGiveDispatchErrors) {
    auto nv = NamedValues::New();
    Args none;
    try {
        CallByName(nv, "NoSuchMember", none);
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), DISP_E_UNKNOWNNAME);
        EXPECT_NE(e.Description().find("NoSuchMember"), std::string::npos);
    }
    Args tooMany{Variant(1), Variant(2), Variant(3)};
    try {
        CallByName(nv, "Lookup", tooMany);
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), DISP_E_BADPARAMCOUNT);
    }
    try {
        CallByName(nv, "Lookup", none);
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), DISP_E_BADPARAMCOUNT);
    }
    Args missingRequired{Variant::Missing()};
    EXPECT_THROW(CallByName(nv, "Lookup", missingRequired), ComError);
}

// One FormatText case: the template, the values for markers %1, %2 and so on, and the expected
// output.
struct UtilityCase {
    std::string text;
    std::vector<Variant> items;
    std::string expected;
};

class FormatTextTest : public testing::TestWithParam<UtilityCase> {};

TEST_P(FormatTextTest, ReplacesMarkers) {
    VariantArray args{0, GetParam().items};
    EXPECT_EQ(Utility::FormatText(GetParam().text, args), GetParam().expected);
}

// Markers may appear in any order. A marker with no matching item, or a % not followed by digits,
// stays as written. "%10" takes the tenth item, so every digit after % belongs to the number
// rather than being read as %1 followed by 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTextTest,
    testing::Values(UtilityCase{"%1 of %2", {Variant("a"), Variant(2)}, "a of 2"},
                    UtilityCase{"%2%1", {Variant("x"), Variant("y")}, "yx"},
                    UtilityCase{"%3 stays", {Variant("x")}, "%3 stays"},
                    UtilityCase{"100% sure %", {}, "100% sure %"},
                    UtilityCase{"%10", {Variant(1), Variant(2), Variant(3), Variant(4), Variant(5), Variant(6),
                                        Variant(7), Variant(8), Variant(9), Variant("ten")},
                                "ten"}));

// Each double-byte character counts as two storage units, so "资产a" is 2 + 2 + 1 = 5. Through
// dispatch the length comes back in the second argument: 4 for two such characters.
TEST(Utility, StorageLengthCountsDoubleByteCharacters) {
    EXPECT_EQ(Utility::StorageLength(""), 0);
    EXPECT_EQ(Utility::StorageLength("abc"), 3);
    EXPECT_EQ(Utility::StorageLength("资产a"), 5);
    Args args{Variant("原值"), Variant()};
    Utility::Instance()->Invoke("StorageLength", InvokeKind::Method, args);
    EXPECT_EQ(args[1], Variant(4));
}

// Only Null is replaced by the fallback. An empty string is a value, so it comes back unchanged.
TEST(Utility, IfNullReadsThroughObjectsDefaultMember) {
    EXPECT_EQ(Utility::IfNull(Variant::Null(), Variant(0)), Variant(0));
    EXPECT_EQ(Utility::IfNull(Variant(5), Variant(0)), Variant(5));
    EXPECT_EQ(Utility::IfNull(Variant(""), Variant(0)), Variant(""));
    // A container whose default member needs an argument cannot stand for a value: an error,
    // not a silent default.
    EXPECT_THROW(Utility::IfNull(Variant(NamedValues::New()), Variant(0)), ComError);
}
