// Finding, creating and listing combinations of accounting items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallerDataSource.h"
#include "ComponentCalls.h"
#include "CustomItemTables.h"
#include "ado/Connection.h"
#include "ado/StatementTrace.h"
#include "automation/ComError.h"
#include "automation/NamedValues.h"
#include "automation/ValueList.h"
#include "complus/TransactionScope.h"
#include "frame/ErrorNumbers.h"
#include "ledger/ItemDetails.h"

namespace {

using automation::ComError;
using automation::NamedValues;
using automation::Ref;
using automation::ValueList;
using automation::Variant;
using dozud::ItemDetailPair;
using ledgertest::CallerDataSource;

// The statements a trace saw, without the isolation level that every new connection sets.
std::vector<std::string> Statements(const ado::TraceScope& trace) {
    // The trace's order is kept, so tests can index the statements by position. rfind with start 0
    // only tests whether the text begins with the prefix.
    std::vector<std::string> sent;
    for (auto& text : trace.SentTexts())
        if (text.rfind("SET TRANSACTION ISOLATION LEVEL", 0) != 0) sent.push_back(text);
    return sent;
}

// The demo company holds two combinations: 1 = department 203 with employee 302, 2 = department
// 201 alone.
class ItemDetailsTest : public carditemtest::DemoCompanyTest {
  protected:
    // A negative count (the default -1) means every pair. Each call passes a fresh empty
    // connection reference, which the call fills with the connection it used.
    std::int32_t Detail(const std::vector<ItemDetailPair>& pairs, bool create, std::int32_t count = -1) {
        Ref<ado::Connection> cn;
        return dozud::GetItemDetail(CallerDataSource(Dsn()), pairs,
                                    count < 0 ? static_cast<std::int32_t>(pairs.size()) : count, create, cn);
    }
    // Reads straight from the fixture's database, so checks do not depend on the component's
    // connection. Each row comes back as its columns joined by "|".
    std::vector<std::string> Rows(const std::string& tsql) const { return carditemtest::Rows(*db, tsql); }
    // F1 to F6 hold the item for each item class ID, and 0 marks a class that is no part of the
    // combination.
    std::vector<std::string> Combinations() const {
        return Rows(
            "select FDetailID, FDetailCount, F1, F2, F3, F4, F5, F6 from t_ItemDetail order by FDetailID");
    }
    // One row per item of the combination, sorted by class and not by the order the pairs were
    // given.
    std::vector<std::string> ItemsOf(std::int32_t id) const {
        return Rows("select FItemClassID, FItemID from t_ItemDetailV where FDetailID=" + std::to_string(id) +
                    " order by FItemClassID");
    }
};

// what labels the failure output, and an expected value of 0 means no combination was found.
struct LookupCase {
    const char* what;
    std::vector<ItemDetailPair> pairs;
    std::int32_t expected;
};

// Only an exact match counts: a subset or a superset of a row's items gives 0, and an item 0 is
// dropped before matching.
TEST_F(ItemDetailsTest, LookUpMatchesExactlyTheSameItemsInAnyOrder) {
    const std::vector<LookupCase> cases = {
        {"both items", {{2, 203}, {3, 302}}, 1},
        {"reversed", {{3, 302}, {2, 203}}, 1},
        {"an item 0 is no part", {{2, 203}, {5, 0}, {3, 302}}, 1},
        {"single item", {{2, 201}}, 2},
        {"fewer items than the row", {{2, 203}}, 0},
        {"one item more than the row", {{2, 201}, {3, 302}}, 0},
        {"another item", {{2, 202}, {3, 302}}, 0},
    };
    // The snapshot proves that a look-up without create writes nothing.
    const auto before = Combinations();
    for (const LookupCase& c : cases) EXPECT_EQ(Detail(c.pairs, false), c.expected) << c.what;
    EXPECT_EQ(Combinations(), before);
}

TEST_F(ItemDetailsTest, CreatesAMissingCombinationOnceWithItsItems) {
    const auto before = Combinations();
    ado::TraceScope trace;
    const std::int32_t id = Detail({{4, 402}, {1, 101}}, true);
    // New IDs follow the demo's two combinations.
    EXPECT_GT(id, 2);
    // The look-up, the row (columns in the pairs' order), the look-up again, one row per item.
    const auto sent = Statements(trace);
    // ASSERT stops the test before the indexes below read past the end of the list.
    ASSERT_GE(sent.size(), 3u);
    // The item count is part of the WHERE clause, so a row that holds these two items plus more
    // does not match. Each column is "F" followed by the item class ID.
    EXPECT_EQ(sent[0], "Select FDetailID From t_ItemDetail Where FDetailCount = 2 And F4=402 And F1=101");
    EXPECT_EQ(sent[1], "Insert Into t_ItemDetail(FDetailCount,F4,F1) values(2,402,101)");
    // The repeated look-up reads back the ID of the row just inserted.
    EXPECT_EQ(sent[2], sent[0]);
    auto expected = before;
    // Worked row: the pairs {4,402} and {1,101} give count 2, F1=101 and F4=402, and 0 in the
    // other four columns.
    expected.push_back(std::to_string(id) + "|2|101|0|0|402|0|0");
    EXPECT_EQ(Combinations(), expected);
    // Sorted by class, so class 1 comes first even though it was given second.
    EXPECT_EQ(ItemsOf(id), (std::vector<std::string>{"1|101", "4|402"}));

    // Asked again, in another order, it is found and nothing more is written.
    EXPECT_EQ(Detail({{1, 101}, {4, 402}}, true), id);
    // The unchanged table shows the second call inserted no duplicate row.
    EXPECT_EQ(Combinations(), expected);
    EXPECT_EQ(ItemsOf(id).size(), 2u);
}

TEST_F(ItemDetailsTest, WithoutItemsThereIsNoCombinationAndNothingIsSent) {
    ado::TraceScope trace;
    // When every item is 0, there is nothing to combine, even with create.
    EXPECT_EQ(Detail({{2, 0}, {3, 0}}, true), 0);
    // A count of 0 ignores the one pair that was given.
    EXPECT_EQ(Detail({{2, 203}}, true, 0), 0);
    // Neither call sent any statement, not even a look-up.
    EXPECT_TRUE(Statements(trace).empty());
}

TEST_F(ItemDetailsTest, OnlyTheCountedPairsFormTheCombination) {
    // The third pair lies beyond the count: it is neither looked up nor stored as an item.
    const std::int32_t id = Detail({{1, 102}, {5, 503}, {3, 304}}, true, 2);
    // F3 stays 0 because {3,304} is the third pair and the count is 2.
    EXPECT_EQ(Rows("select FDetailCount, F1, F3, F5 from t_ItemDetail where FDetailID=" + std::to_string(id)),
              (std::vector<std::string>{"2|102|0|503"}));
    EXPECT_EQ(ItemsOf(id), (std::vector<std::string>{"1|102", "5|503"}));
    // Asking for two pairs from a one-element vector raises errSubscriptOutOfRange.
    try {
        Detail({{1, 102}}, true, 2);
        FAIL() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), automation::errSubscriptOutOfRange);
    }
}

TEST_F(ItemDetailsTest, WorksOnTheCallersConnectionOrHandsItsOwnBack) {
    const auto ds = CallerDataSource(Dsn());
    Ref<ado::Connection> cn;
    // With an empty reference, the call hands back the connection it opened, and that connection
    // is still open afterwards.
    EXPECT_EQ(dozud::GetItemDetail(ds, std::vector<ItemDetailPair>{{2, 201}}, 1, false, cn), 2);
    ASSERT_TRUE(cn);
    EXPECT_EQ(cn->State(), ado::adStateOpen);

    // Created in the caller's transaction on the caller's connection: rolled back with it.
    {
        // SetAbort at the end rolls back whatever was written inside this scope.
        complus::TransactionScope scope;
        Ref<ado::Connection> mine = db->Open();
        const Ref<ado::Connection> given = mine;
        const std::int32_t id =
            dozud::GetItemDetail(ds, std::vector<ItemDetailPair>{{6, 601}}, 1, true, mine);
        // A connection the caller supplies is used as it is and not replaced.
        EXPECT_EQ(mine, given);
        EXPECT_GT(id, 2);
        scope.SetAbort();
    }
    // After the abort, the demo's rows are all that remain. 141: there are 3 items, two for
    // combination 1 and one for combination 2.
    EXPECT_EQ(Combinations().size(), 2u);
    EXPECT_EQ(Rows("select count(*) from t_ItemDetailV"), (std::vector<std::string>{"3"}));
}

// Keys are item class IDs written as text, and values are the items.
Ref<NamedValues> Items(std::initializer_list<std::pair<std::string_view, Variant>> entries) {
    return carditemtest::Props(entries);
}

// The item "203" arrives as text and still matches item 203.
TEST_F(ItemDetailsTest, CombinationFromClassToItemValues) {
    const auto ds = CallerDataSource(Dsn());
    Ref<ado::Connection> cn;
    // Null and 0 items are no part of the combination.
    EXPECT_EQ(
        dozud::GetItemDetailByValues(
            ds,
            Items({{"3", Variant(302)}, {"1", Variant::Null()}, {"2", Variant("203")}, {"4", Variant(0)}}),
            false, cn),
        1);
    // A null map and an empty map both give 0 even with create.
    EXPECT_EQ(dozud::GetItemDetailByValues(ds, nullptr, true, cn), 0);
    EXPECT_EQ(dozud::GetItemDetailByValues(ds, NamedValues::New(), true, cn), 0);
    // A map whose only entry is Null also gives 0.
    EXPECT_EQ(dozud::GetItemDetailByValues(ds, Items({{"2", Variant::Null()}}), true, cn), 0);
    EXPECT_EQ(Combinations().size(), 2u);
    // A key that does not read as a number raises a ComError.
    EXPECT_THROW(dozud::GetItemDetailByValues(ds, Items({{"Dept", Variant(201)}}), true, cn), ComError);
}

// Class 2 appears twice, and the later 203 replaces 204, so the list reduces to {2:203, 3:302},
// which is combination 1.
TEST_F(ItemDetailsTest, CombinationFromRowsTakesTheLastItemOfAClass) {
    const auto ds = CallerDataSource(Dsn());
    const auto rows = ValueList::New();
    for (const auto& [itemClass, item] : {std::pair{2, 204}, std::pair{3, 302}, std::pair{2, 203}})
        rows->Add(Variant(Items({{"FItemClassID", Variant(itemClass)}, {"FItemID", Variant(item)}})));
    Ref<ado::Connection> cn;
    EXPECT_EQ(dozud::GetItemDetailByList(ds, *rows, false, cn), 1);
    // An empty list gives 0 even with create.
    EXPECT_EQ(dozud::GetItemDetailByList(ds, *ValueList::New(), true, cn), 0);
}

// CHS in any case, and the empty language, give the source-language class names. Other codes give
// that language's names.
TEST_F(ItemDetailsTest, DetailItemsWithClassNamesInTheCallersLanguage) {
    struct Case {
        const char* language;
        std::vector<std::string> classNames;
    };
    for (const Case& c :
         {Case{"CHS", {"部门", "职员"}}, Case{"chs", {"部门", "职员"}}, Case{"", {"部门", "职员"}},
          Case{"EN", {"Departments", "Employees"}}, Case{"CHT", {"部門", "職員"}}}) {
        // The list is one-based, with rows ordered by class, so Item(1) is the department.
        const auto list = dozud::GetDetailItems(CallerDataSource(Dsn(c.language)), nullptr, 1);
        ASSERT_EQ(list->Count(), 2) << c.language;
        const auto first = list->Item(1).As<NamedValues>();
        const auto second = list->Item(2).As<NamedValues>();
        EXPECT_EQ(first->Value("FItemID").ToInt32(), 203);
        EXPECT_EQ(first->Value("FItemNumber").ToString(), "02.01");
        EXPECT_EQ(first->Value("FItemName").ToString(), "一车间");
        EXPECT_EQ(first->Value("FItemClassID").ToInt32(), 2);
        EXPECT_EQ(first->Value("FItemClassNumber").ToString(), "002");
        EXPECT_EQ(first->Value("FItemClassName").ToString(), c.classNames[0]) << c.language;
        EXPECT_EQ(second->Value("FItemClassName").ToString(), c.classNames[1]) << c.language;
        // Only the first row carries GetDetailIDItemStr, which joins every item's "[number]name"
        // with "/". Later rows lack the key altogether.
        EXPECT_EQ(first->Value("GetDetailIDItemStr").ToString(), "[02.01]一车间/[002]李娜");
        EXPECT_FALSE(second->Lookup("GetDetailIDItemStr"));
    }
}

TEST_F(ItemDetailsTest, DetailItemsOfMissingItemsAndOfNoCombination) {
    // An item that t_Item no longer holds still lists its class, with empty number and name.
    db->Run("INSERT INTO t_ItemDetailV (FDetailID, FItemClassID, FItemID) VALUES (7, 4, 499)");
    const auto ds = CallerDataSource(Dsn());
    const auto list = dozud::GetDetailItems(ds, db->Open(), 7);
    ASSERT_EQ(list->Count(), 1);
    const auto row = list->Item(1).As<NamedValues>();
    // The class is still found, but the missing item comes back as a Null ID and empty strings,
    // and its description shrinks to "[]".
    EXPECT_TRUE(row->Value("FItemID").IsNull());
    EXPECT_EQ(row->Value("FItemNumber").ToString(), "");
    EXPECT_EQ(row->Value("FItemClassName").ToString(), "供应商");
    EXPECT_EQ(row->Value("GetDetailIDItemStr").ToString(), "[]");

    // ID 0, a negative ID and an unknown ID all give an empty list rather than an error.
    for (std::int32_t id : {0, -1, 99}) EXPECT_EQ(dozud::GetDetailItems(ds, nullptr, id)->Count(), 0) << id;
}

TEST_F(ItemDetailsTest, DetailItemsRefuseALanguageThatIsNoLanguageCode) {
    // Each language carries characters that would change the SQL. The language is refused before
    // any statement is sent, and the description quotes it.
    for (const char* language : {"EN,FName", "EN as FItemClassName,i.FName", "EN--"}) {
        ado::TraceScope trace;
        try {
            dozud::GetDetailItems(CallerDataSource(Dsn(language)), nullptr, 1);
            ADD_FAILURE() << language << ": no error";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), automation::errInvalidProcedureCall) << language;
            EXPECT_NE(e.Description().find("'" + std::string(language) + "'"), std::string::npos)
                << e.Description();
        }
        EXPECT_TRUE(Statements(trace).empty()) << language;
    }
}

// An item class ID is written as part of a column name: one that names no column of a class (0 or
// below, which would also read as "F-1", a subtraction) is refused before anything is sent, and
// the combinations stay as they were.
TEST_F(ItemDetailsTest, ItemClassIDsThatNameNoColumnAreRefused) {
    struct Case {
        std::vector<ItemDetailPair> pairs;
        const char* named;
    };
    // The last case writes INT_MIN as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int.
    const std::vector<Case> cases = {
        {{{2, 203}, {0, 302}}, "item class ID 0 "},
        {{{-1, 201}}, "item class ID -1 "},
        {{{2, 201}, {-2147483647 - 1, 5}}, "item class ID -2147483648 "},
    };
    const auto before = Combinations();
    const auto itemsBefore = Rows("select count(*) from t_ItemDetailV");
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case's label to every failure inside the loop.
        SCOPED_TRACE(c.named);
        ado::TraceScope trace;
        try {
            Detail(c.pairs, true);
            ADD_FAILURE() << "accepted";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), automation::errInvalidProcedureCall);
            // The error's source is the component's own constant.
            EXPECT_EQ(e.Source(), dozud::kItemDetailSource);
            EXPECT_NE(e.Description().find(c.named), std::string::npos) << e.Description();
        }
        EXPECT_TRUE(Statements(trace).empty());
    }
    // The same through the containers: a key that reads as a negative class.
    Ref<ado::Connection> cn;
    // The map key "-3" reaches the same check.
    EXPECT_THROW(
        dozud::GetItemDetailByValues(CallerDataSource(Dsn()), Items({{"-3", Variant(302)}}), true, cn),
        ComError);
    // Compared once after every case, so no refused call wrote a combination or an item.
    EXPECT_EQ(Combinations(), before);
    EXPECT_EQ(Rows("select count(*) from t_ItemDetailV"), itemsBefore);
}

TEST_F(ItemDetailsTest, DetailItemsOnOracleUseItsOuterJoin) {
    std::string dsn = Dsn();
    const std::string name = "DBMS Name=";
    // The value runs from just past "DBMS Name=" up to the next ";", and it is replaced with
    // Oracle to switch the SQL dialect.
    const auto start = dsn.find(name) + name.size();
    dsn.replace(start, dsn.find(';', start) - start, "Oracle");
    ado::TraceScope trace;
    // This database does not speak Oracle's dialect: only the text sent matters.
    EXPECT_THROW(dozud::GetDetailItems(CallerDataSource(dsn), nullptr, 1), ComError);
    ASSERT_EQ(Statements(trace).size(), 1u);
    // The Oracle form uses NVL for missing items and the (+) outer join on t_Item.
    EXPECT_EQ(
        Statements(trace)[0],
        "Select i.FItemID,NVL(i.FNumber,'') as FItemNumber,NVL(i.FName,'') as FItemName,ic.FItemClassID,"
        "ic.FNumber as FItemClassNumber,ic.FName as FItemClassName From t_ItemDetailV vd,t_Item i,"
        "t_ItemClass ic Where  vd.FDetailID = 1 And vd.FItemClassID = ic.FItemClassID And "
        "vd.FItemID = i.FItemID(+)  Order By vd.FItemClassID");
}

// CHS in any case, and the empty language, give no suffix. Any other code gets "_" plus the code
// with its case kept, so "CHSX" is not taken as CHS.
TEST(LangSuffixTest, EmptyForTheSourceLanguageElseUnderscoreAndTheLanguage) {
    for (const auto& [language, suffix] :
         {std::pair{"CHS", ""}, std::pair{"chs", ""}, std::pair{"cHs", ""}, std::pair{"", ""},
          std::pair{"CHT", "_CHT"}, std::pair{"en", "_en"}, std::pair{"CHSX", "_CHSX"},
          std::pair{"zh_TW", "_zh_TW"}})
        EXPECT_EQ(dozud::LangSuffix(language), suffix) << language;
}

// The suffix goes into column names: only letters, digits and "_" may.
TEST(LangSuffixTest, RefusesWhatIsNoLanguageCode) {
    // Each entry holds one character outside letters, digits and "_": a comma, a space, a
    // semicolon, a hyphen, a quote, a leading space, or a non-ASCII letter.
    for (const char* language :
         {"EN,FName", "EN FName", "EN;drop table t_Item", "en-US", "EN'", " CHS", "ÉN"}) {
        try {
            dozud::LangSuffix(language);
            ADD_FAILURE() << language << ": accepted";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), automation::errInvalidProcedureCall) << language;
            EXPECT_NE(e.Description().find("'" + std::string(language) + "'"), std::string::npos)
                << e.Description();
        }
    }
}

}  // namespace
