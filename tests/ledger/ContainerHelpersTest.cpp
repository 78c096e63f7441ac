/*
 * Tests the record and list helpers on a scratch database. PlainRecordsToList and
 * PlainRecordToValues turn a client-side recordset into named values, keeping text exactly as
 * stored. FieldReadable trims a field name in place and answers whether the current row can be
 * read under it. InsertListItem puts a value at a 1-based index of a ValueList. Each fixture
 * declares T_Note and fills two rows through parameters: one whose text holds a line break, and
 * one whose text and amount are Null.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ScratchDatabase.h"
#include "automation/ComError.h"
#include "ledger/ContainerHelpers.h"
#include "services/RecordConversion.h"

namespace {

using automation::ComError;
using automation::NamedValues;
using automation::ValueList;
using automation::Variant;
using namespace dozud;

class RecordHelpersTest : public testing::Test {
  protected:
    void SetUp() override {
        db.Declare(
            "CREATE TABLE T_Note (FID int NOT NULL, FText varchar(100) NULL, FAmount decimal(18,2) NULL)");
        cn = db.Open();
        // Line breaks travel as values: literals cannot hold them.
        cn->Run("INSERT INTO T_Note VALUES (?, ?, ?)",
                std::vector<Variant>{Variant(1), Variant("a\r\nb"), Variant(2.5)}, 30, "test");
        cn->Run("INSERT INTO T_Note VALUES (?, ?, ?)",
                std::vector<Variant>{Variant(2), Variant::Null(), Variant::Null()}, 30, "test");
    }
    // Opens a client-side recordset on the fixture's single connection; tests move it back with
    // MoveFirst after a helper has read to the end.
    automation::Ref<ado::Recordset> Query(std::string_view sql) {
        auto rs = ado::Recordset::New();
        rs->SetCursorLocation(ado::adUseClient);
        rs->Open(Variant(sql), Variant(cn));
        return rs;
    }

    testsupport::ScratchDatabase db;
    automation::Ref<ado::Connection> cn;
};

TEST_F(RecordHelpersTest, PlainRowsKeepEveryValueAsTheDatabaseGivesIt) {
    const auto rs = Query("SELECT FID, FText, FAmount FROM T_Note ORDER BY FID");
    // The list helper walks every row, leaving the recordset at Eof. Items are 1-based, and each
    // holds the row's fields by name in select order.
    const auto list = PlainRecordsToList(*rs);
    EXPECT_TRUE(rs->Eof());
    ASSERT_EQ(list->Count(), 2);
    const auto first = list->Item(1).As<NamedValues>();
    EXPECT_EQ(first->Value("FText"), Variant("a\r\nb"));
    EXPECT_EQ(first->Value("FAmount").ToDouble(), 2.5);
    EXPECT_EQ(first->Name(1), "FID");
    EXPECT_TRUE(list->Item(2).As<NamedValues>()->Value("FText").IsNull());

    rs->MoveFirst();
    EXPECT_EQ(PlainRecordToValues(*rs)->Value("FText"), Variant("a\r\nb"));
    EXPECT_EQ(RecordToValues(*rs)->Value("FText"), Variant("ab"));  // the usual conversion still drops them
}

TEST_F(RecordHelpersTest, EmptyRecordsetGivesEmptyContainers) {
    const auto rs = Query("SELECT FID FROM T_Note WHERE FID = 0");
    // With no row at all, both helpers return empty containers rather than failing.
    EXPECT_EQ(PlainRecordToValues(*rs)->Count(), 0);
    EXPECT_EQ(PlainRecordsToList(*rs)->Count(), 0);
}

TEST_F(RecordHelpersTest, FieldReadableTrimsTheNameAndAnswersWhetherTheReadWorks) {
    const auto rs = Query("SELECT FID, FText FROM T_Note ORDER BY FID");
    std::string name = "  ftext ";
    // The name is passed by reference and comes back without its leading and trailing blanks. The
    // field is found whatever the case of its letters.
    EXPECT_TRUE(FieldReadable(*rs, name));
    EXPECT_EQ(name, "ftext");
    std::string missing = "FNone";
    EXPECT_FALSE(FieldReadable(*rs, missing));
    rs->MoveLast();
    rs->MoveNext();
    std::string existing = "FID";
    EXPECT_FALSE(FieldReadable(*rs, existing));  // after the last row nothing can be read
}

std::vector<std::string> Texts(const ValueList& list) {
    std::vector<std::string> out;
    for (const auto& item : list.Items()) out.push_back(item.Get<std::string>());
    return out;
}

automation::Ref<ValueList> Abc() {
    auto list = ValueList::New();
    for (const char* item : {"a", "b", "c"}) list->Add(Variant(item));
    return list;
}

// Index 1 puts the item first and Count+1 appends it; items from the index on move one place up.
TEST(InsertListItem, PutsTheItemAtTheIndexAndMovesTheRestUp) {
    using Items = std::vector<std::string>;
    const std::vector<std::pair<std::int32_t, Items>> cases{
        {1, {"new", "a", "b", "c"}}, {3, {"a", "b", "new", "c"}}, {4, {"a", "b", "c", "new"}}};
    for (const auto& [index, expected] : cases) {
        const auto list = Abc();
        InsertListItem(*list, index, Variant("new"));
        EXPECT_EQ(Texts(*list), expected) << "at " << index;
    }
}

// An empty list refuses even index 1. On the three-item list, 0, -1 and 5 raise DISP_E_BADINDEX,
// and neither list changes.
TEST(InsertListItem, EmptyListsAndPlacesOutsideTheListFailWithoutChange) {
    const auto empty = ValueList::New();
    EXPECT_THROW(InsertListItem(*empty, 1, Variant("x")), ComError);
    EXPECT_EQ(empty->Count(), 0);
    for (const std::int32_t index : {0, -1, 5}) {
        const auto list = Abc();
        try {
            InsertListItem(*list, index, Variant("x"));
            ADD_FAILURE() << "inserted at " << index;
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), automation::DISP_E_BADINDEX);
        }
        EXPECT_EQ(Texts(*list), (std::vector<std::string>{"a", "b", "c"})) << "at " << index;
    }
}

}  // namespace
