/*
 * Tests RecordsToList and RecordToValues on a three-row table that the fixture creates and fills
 * through parameters. Query opens a client-cursor recordset on the fixture's connection, and
 * Entries reads a converted row back as ordered name/value pairs. The tests check that keys follow
 * the field order and aliases, that carriage returns and line feeds are dropped from text, that
 * Null stays Null, that the list starts at the current row and consumes the rest, and how empty
 * recordsets, rows past the end and duplicate names come out.
 */
#include <gtest/gtest.h>

#include "../data/TempDatabase.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "services/RecordConversion.h"

using automation::ComError;
using automation::NamedValues;
using automation::Variant;
using dozud::RecordsToList;
using dozud::RecordToValues;

namespace {

class RecordConversionTest : public testing::Test {
  protected:
    void SetUp() override {
        db.Declare("CREATE TABLE T_Item (FID int NOT NULL, FName varchar(50) NULL, FNote varchar(200) NULL)");
        cn = ado::Connection::New();
        cn->Open(db.ConnectString());
        // Line breaks travel as values: T-SQL literals cannot hold them.
        const std::vector<std::vector<Variant>> rows{{Variant(1), Variant("one"), Variant("a\r\nb")},
                                                     {Variant(2), Variant("two"), Variant("\r\n")},
                                                     {Variant(3), Variant::Null(), Variant("\nx\r")}};
        // Each row binds its three values to the three placeholders in order.
        for (const auto& row : rows) cn->Run("INSERT INTO T_Item VALUES (?, ?, ?)", row, 30, "test");
    }
    automation::Ref<ado::Recordset> Query(std::string_view sql) {
        auto rs = ado::Recordset::New();
        rs->SetCursorLocation(ado::adUseClient);
        rs->Open(Variant(sql), Variant(cn));
        return rs;
    }
    static std::vector<std::pair<std::string, Variant>> Entries(const Variant& row) {
        return row.As<NamedValues>()->Entries();
    }

    testdb::TempDatabase db;
    automation::Ref<ado::Connection> cn;
};

TEST_F(RecordConversionTest, RowsBecomeDictionariesInFieldOrderWithoutLineBreaks) {
    const auto rs = Query("SELECT FID, FName AS Label, FNote FROM T_Item ORDER BY FID");
    const auto list = RecordsToList(*rs);
    // Converting the list walks the recordset to its end.
    EXPECT_TRUE(rs->Eof());
    ASSERT_EQ(list->Count(), 3);
    using Row = std::vector<std::pair<std::string, Variant>>;
    EXPECT_EQ(Entries(list->Item(1)),
              (Row{{"FID", Variant(std::int32_t{1})}, {"Label", Variant("one")}, {"FNote", Variant("ab")}}));
    EXPECT_EQ(Entries(list->Item(2)),
              (Row{{"FID", Variant(std::int32_t{2})}, {"Label", Variant("two")}, {"FNote", Variant("")}}));
    EXPECT_EQ(Entries(list->Item(3)),
              (Row{{"FID", Variant(std::int32_t{3})}, {"Label", Variant::Null()}, {"FNote", Variant("x")}}));
}

TEST_F(RecordConversionTest, ListStartsAtTheCurrentRow) {
    const auto rs = Query("SELECT FID FROM T_Item ORDER BY FID");
    rs->MoveNext();
    const auto list = RecordsToList(*rs);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Item(1).As<NamedValues>()->Value("FID"), Variant(std::int32_t{2}));
    EXPECT_EQ(list->Item(2).As<NamedValues>()->Value("FID"), Variant(std::int32_t{3}));
    // A second call on a recordset already at Eof returns an empty list instead of raising.
    EXPECT_EQ(RecordsToList(*rs)->Count(), 0);  // already at its end
}

TEST_F(RecordConversionTest, EmptyRecordsetGivesEmptyContainers) {
    const auto rs = Query("SELECT FID, FName FROM T_Item WHERE FID = 0");
    // A recordset with no rows gives an empty dictionary, whereas a position past the last row of
    // a non-empty one raises (next test).
    EXPECT_EQ(RecordToValues(*rs)->Count(), 0);
    EXPECT_EQ(RecordsToList(*rs)->Count(), 0);
}

TEST_F(RecordConversionTest, RowAfterTheLastFailsWithNoCurrentRecord) {
    const auto rs = Query("SELECT FID FROM T_Item");
    rs->MoveLast();
    rs->MoveNext();
    try {
        RecordToValues(*rs);
        ADD_FAILURE() << "converted a row after the last";
    } catch (const ComError& e) {
        // 3021 is the number this test expects for the missing current record.
        EXPECT_EQ(e.Number(), 3021);
    }
}

TEST_F(RecordConversionTest, LaterFieldOfTheSameNameReplacesTheValue) {
    const auto rs = Query("SELECT FID AS A, FName AS a FROM T_Item WHERE FID = 1");
    const auto row = RecordToValues(*rs);
    // "A" and "a" count as the same name, so only one entry results.
    ASSERT_EQ(row->Count(), 1);
    EXPECT_EQ(row->Name(1), "A");
    // The first spelling "A" is kept as the name, but the value is the later field's ("one", from
    // FName).
    EXPECT_EQ(row->Value("A"), Variant("one"));
}

}  // namespace
