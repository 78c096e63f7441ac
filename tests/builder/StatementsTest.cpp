// The statements of the command builder: their exact texts and parameters, and what they do to
// the database.
#include "BuilderFixture.h"
#include "ado/AdoError.h"
#include "automation/Decimal.h"
#include "automation/NoCase.h"
#include "frame/ErrorNumbers.h"

namespace buildertest {
namespace {

using automation::NamedValues;
using automation::VariantArray;
using dozud::CommandBuilder;

using Entries = std::vector<std::pair<std::string, Variant>>;

// Builds a container with the entries in the order given, so a case decides the order the caller
// supplies its values in.
automation::Ref<NamedValues> ValuesOf(const Entries& entries) {
    auto values = NamedValues::New();
    for (const auto& [key, value] : entries) values->SetValue(key, value);
    return values;
}

// An array of names is the form of key list that the object statements take besides a single name.
Variant Keys(std::vector<std::string> names) {
    VariantArray array;
    for (auto& n : names) array.items.emplace_back(std::move(n));
    return Variant(std::move(array));
}

class BuilderStatementsTest : public BuilderTest {};

// One statement shape: the table, whether the profile lets the database number rows, the caller's
// values, the calls to make and the exact statements expected on that table.
struct ShapeCase {
    const char* name;
    const char* table;
    bool autoNumbers;
    Entries fields;
    std::function<void(CommandBuilder&)> run;
    std::vector<Sent> expected;
};

TEST_F(BuilderStatementsTest, EveryStatementHasItsShapeAndBindsThePresentFieldsInDescriptionOrder) {
    // FOther is never described, and FType comes before FShowName here while the fixture describes
    // FShowName first, so the expected texts show both the undescribed entry left out and binding
    // in description order.
    const Entries newRow{
        {"FType", Variant("1")}, {"FShowName", Variant("Supplier")}, {"FOther", Variant("x")}};
    // Texts are compared exactly, so the space after the SET list and the double space before
    // WHERE matter; keys and numbers the builder chose itself stand in the text as literals, while
    // field values stay parameters.
    const ShapeCase cases[] = {
        {"plain insert, which ignores the filter",
         "T_Auto",
         false,
         newRow,
         [](CommandBuilder& b) {
             b.SetFilter("FID=?");
             EXPECT_TRUE(b.ExecInsert());
         },
         {{"INSERT INTO T_Auto (FShowName,FType) VALUES (?,?)", {Variant("Supplier"), Int(1)}}}},
        {"plain update without filter",
         "T_Item",
         false,
         {{"FType", Int(3)}, {"FShowName", Variant("New")}},
         [](CommandBuilder& b) { EXPECT_TRUE(b.ExecUpdate()); },
         {{"UPDATE T_Item SET FShowName=?,FType=? ", {Variant("New"), Int(3)}}}},
        {"plain update with filter",
         "T_Item",
         false,
         {{"FType", Int(3)}, {"FShowName", Variant("New")}},
         [](CommandBuilder& b) {
             // The filter's parameters are bound after the SET values, in the order DescribParam
             // gave them.
             b.SetFilter("FID=? AND FType=?");
             b.DescribParam("FID", 3, 0, Int(1));
             b.DescribParam("FType", 3, 0, Int(0));
             EXPECT_TRUE(b.ExecUpdate());
         },
         {{"UPDATE T_Item SET FShowName=?,FType=?  WHERE FID=? AND FType=?",
           {Variant("New"), Int(3), Int(1), Int(0)}}}},
        {"plain delete without filter",
         "T_Item",
         false,
         {},
         [](CommandBuilder& b) { b.ExecDelete(); },
         {{"DELETE FROM T_Item", {}}}},
        {"plain delete with filter",
         "T_Item",
         false,
         {},
         [](CommandBuilder& b) {
             b.SetFilter("FID=?");
             b.DescribParam("FID", 3, 0, Int(2));
             b.ExecDelete();
         },
         {{"DELETE FROM T_Item WHERE FID=?", {Int(2)}}}},
        {"object insert numbered by the number service",
         "T_Item",
         false,
         newRow,
         [](CommandBuilder& b) { EXPECT_EQ(b.ExecInsertObject("FID", Variant("FShowName"), 1, 1), 3); },
         {{"SELECT FID FROM T_Item WHERE FShowName=?", {Variant("Supplier")}},
          {"INSERT INTO T_Item (FID,FShowName,FType) VALUES (3,?,?)", {Variant("Supplier"), Int(1)}}}},
        {"object insert with two key fields",
         "T_Item",
         false,
         newRow,
         [](CommandBuilder& b) {
             // Two key fields give an existence check joined by AND, each bound with the caller's
             // value.
             EXPECT_EQ(b.ExecInsertObject("FID", Keys({"FShowName", "FType"}), 1, 1), 3);
         },
         {{"SELECT FID FROM T_Item WHERE FShowName=? AND FType=?", {Variant("Supplier"), Int(1)}},
          {"INSERT INTO T_Item (FID,FShowName,FType) VALUES (3,?,?)", {Variant("Supplier"), Int(1)}}}},
        {"object insert numbered by the database",
         "T_Auto",
         true,
         newRow,
         [](CommandBuilder& b) { EXPECT_EQ(b.ExecInsertObject("FID", Variant("FShowName"), 1, 1), 1); },
         {{"SELECT FID FROM T_Auto WHERE FShowName=?", {Variant("Supplier")}},
          {"INSERT INTO T_Auto (FShowName,FType) VALUES (?,?)", {Variant("Supplier"), Int(1)}},
          {"SELECT FID FROM T_Auto WHERE FShowName=?", {Variant("Supplier")}}}},
        {"object update that keeps the key",
         "T_Item",
         false,
         {{"FSize", Int(20)}},
         [](CommandBuilder& b) { EXPECT_TRUE(b.ExecUpdateObject("FID", 1, Variant("FShowName"))); },
         {{"SELECT FShowName FROM T_Item WHERE FID=1", {}},
          {"UPDATE T_Item SET FSize=? WHERE FID=1", {Int(20)}}}},
        {"object update that changes one of two key fields",
         "T_Item",
         false,
         {{"FShowName", Variant("Renamed")}},
         [](CommandBuilder& b) {
             // The stored FShowName and FType are read first; the clash check then merges them
             // with the present fields, giving ('Renamed', 0), and leaves out the row itself with
             // FID<>1.
             EXPECT_TRUE(b.ExecUpdateObject("FID", 1, Keys({"FShowName", "FType"})));
         },
         {{"SELECT FShowName,FType FROM T_Item WHERE FID=1", {}},
          {"SELECT FID FROM T_Item WHERE FShowName=? AND FType=? AND FID<>1", {Variant("Renamed"), Int(0)}},
          {"UPDATE T_Item SET FShowName=? WHERE FID=1", {Variant("Renamed")}}}},
        {"object delete",
         "T_Item",
         false,
         {},
         [](CommandBuilder& b) { b.ExecDeleteObject("FID", 2, true); },
         {{"DELETE FROM T_Item WHERE FID=2", {}}}},
        {"single-batch object insert",
         "T_Auto",
         false,
         newRow,
         [](CommandBuilder& b) {
             // One batch does the check, the refusal, the insert and the identity read; the key
             // value is bound twice, once for the check and once among the inserted values.
             EXPECT_EQ(b.ss_ExecInsertObject(Variant("FShowName")),
                       Variant(automation::Decimal::FromInt64(1)));
         },
         {{"if exists (select * from T_Auto where FShowName=?) raiserror('ObjectExists', 16, 1) else begin "
           "insert "
           "into T_Auto(FShowName,FType) values (?,?) select @@IDENTITY  end",
           {Variant("Supplier"), Variant("Supplier"), Int(1)}}}},
    };
    // Each case starts from the seeded rows, and the trace starts only after the builder is set
    // up, so SentOn sees only the statements that the run itself sent on the table.
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SeedItems();
        SetAutoNumbers(c.autoNumbers);
        auto builder = ItemBuilder(c.table, ValuesOf(c.fields));
        ado::TraceScope trace;
        c.run(*builder);
        EXPECT_EQ(SentOn(trace, c.table), c.expected);
    }
}

// The insert sends its check and insert, and the rename sends the stored-key read, the clash check
// and the update: five statements for either form of the key list.
TEST_F(BuilderStatementsTest, ASingleKeyNameAndAnArrayOfOneNameGiveTheSameStatements) {
    std::vector<std::vector<Sent>> sent;
    for (const Variant& keys : {Variant("FShowName"), Keys({"FShowName"})}) {
        SeedItems();
        auto builder = ItemBuilder("T_Item", ValuesOf({{"FShowName", Variant("Supplier")}}));
        ado::TraceScope trace;
        builder->ExecInsertObject("FID", keys, 1, 1);
        // Changing the key value makes the update run its clash check, so both forms are compared
        // on that statement too.
        builder->Fields()->SetValue("FShowName", Variant("Renamed"));
        builder->ExecUpdateObject("FID", 1, keys);
        sent.push_back(SentOn(trace, "T_Item"));
    }
    EXPECT_EQ(sent[0].size(), 5u);
    EXPECT_EQ(sent[0], sent[1]);
}

// FOther is not described, so no field is present and nothing may be sent.
TEST_F(BuilderStatementsTest, WithoutAPresentFieldNothingRuns) {
    auto builder = ItemBuilder("T_Item", ValuesOf({{"FOther", Variant("not described")}}));
    builder->SetRowsAffected(7);
    ado::TraceScope trace;
    EXPECT_FALSE(builder->ExecInsert());
    EXPECT_FALSE(builder->ExecUpdate());
    EXPECT_FALSE(builder->ExecUpdateObject("FID", 1, Variant("FShowName")));
    // The three statements that return false leave RowsAffected as set, while the object insert
    // returns 0 and sets it to 0.
    EXPECT_EQ(builder->RowsAffected(), 7);
    EXPECT_EQ(builder->ExecInsertObject("FID", Variant("FShowName"), 1, 1), 0);
    EXPECT_EQ(builder->RowsAffected(), 0);
    EXPECT_TRUE(SentOn(trace, "T_Item").empty());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_Item"), Int(2));
}

// --- numbering ---

TEST_F(BuilderStatementsTest, TheNumberServiceNumbersNewObjectsFromSeedByIncrement) {
    // With the table empty and the counters removed by the seeding, numbering starts at the seed:
    // 100, then 110 and 120 by the increment of 10.
    Sql("DELETE FROM T_Item");
    // Each name gets a new builder, so the numbers that follow on show that the count is kept by
    // the number service, not by the builder.
    for (const auto& [name, expected] : {std::pair{"First", 100}, {"Second", 110}, {"Third", 120}}) {
        auto builder = ItemBuilder("T_Item", ValuesOf({{"FShowName", Variant(name)}, {"FType", Int(1)}}));
        EXPECT_EQ(builder->ExecInsertObject("FID", Variant("FShowName"), 100, 10), expected);
        EXPECT_EQ(builder->RowsAffected(), 1);
    }
    const auto rows = Rows("SELECT FID, FShowName FROM T_Item ORDER BY FID");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<Variant>{Int(100), Variant("First")}));
    EXPECT_EQ(rows[2], (std::vector<Variant>{Int(120), Variant("Third")}));
}

TEST_F(BuilderStatementsTest, ANegativeKeyStandsInTheTextWithItsSign) {
    Sql("DELETE FROM T_Item");
    auto builder = ItemBuilder("T_Item", ValuesOf({{"FShowName", Variant("Minus")}}));
    ado::TraceScope trace;
    // The seed -5 is handed out as the first number and written into the text with its sign.
    EXPECT_EQ(builder->ExecInsertObject("FID", Variant("FShowName"), -5, 1), -5);
    const auto sent = SentOn(trace, "T_Item");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].text, "INSERT INTO T_Item (FID,FShowName) VALUES (-5,?)");
    EXPECT_EQ(Scalar("SELECT FShowName FROM T_Item WHERE FID = -5"), Variant("Minus"));
}

// With the profile on, T_Auto's own numbering gives 1 and 2 and the seed of 100 and the increment
// of 10 go unused; FNote, never given, takes its column default 'n'.
TEST_F(BuilderStatementsTest, TheDatabaseNumbersNewObjectsWhenTheProfileSaysSo) {
    SetAutoNumbers(true);
    for (const auto& [name, expected] : {std::pair{"First", 1}, {"Second", 2}}) {
        auto builder = ItemBuilder("T_Auto", ValuesOf({{"FShowName", Variant(name)}}));
        EXPECT_EQ(builder->ExecInsertObject("FID", Variant("FShowName"), 100, 10), expected);
        // The plain insert behind the object insert sets the time-out to 0, as the plain-statement
        // test below also shows.
        EXPECT_EQ(builder->CommandTimeout(), 0);  // the plain insert leaves its time-out
    }
    const auto rows = Rows("SELECT FID, FShowName, FNote FROM T_Auto ORDER BY FID");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (std::vector<Variant>{Int(2), Variant("Second"), Variant("n")}));
}

// The check compares FShowName=? with Null, which in SQL matches no row, so two rows without a
// name get 3 and 4 without a clash.
TEST_F(BuilderStatementsTest, ANullKeyNeverClashesAndCannotBeReadBackWhenTheDatabaseNumbers) {
    auto builder = ItemBuilder("T_Item", ValuesOf({{"FShowName", Variant::Null()}, {"FType", Int(4)}}));
    EXPECT_EQ(builder->ExecInsertObject("FID", Variant("FShowName"), 1, 1), 3);
    builder = ItemBuilder("T_Item", ValuesOf({{"FShowName", Variant::Null()}, {"FType", Int(4)}}));
    EXPECT_EQ(builder->ExecInsertObject("FID", Variant("FShowName"), 1, 1), 4);

    SetAutoNumbers(true);
    builder = ItemBuilder("T_Auto", ValuesOf({{"FShowName", Variant()}, {"FType", Int(4)}}));
    // When the database numbers, the same comparison cannot find the inserted row to read its
    // number back, so the read raises, yet the row is already written.
    const ComError e = RaisedBy([&] { builder->ExecInsertObject("FID", Variant("FShowName"), 1, 1); });
    EXPECT_EQ(e.Number(), ado::adErrNoCurrentRecord);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_Auto WHERE FShowName IS NULL"), Int(1));
}

// --- uniqueness and existence ---

TEST_F(BuilderStatementsTest, AnObjectInsertRefusesAKeyThatARowHasAlready) {
    // 'Other' is the stored name of row 2, so the check alone is sent and no row is added.
    auto builder = ItemBuilder("T_Item", ValuesOf({{"FShowName", Variant("Other")}, {"FType", Int(9)}}));
    ado::TraceScope trace;
    const ComError e = RaisedBy([&] { builder->ExecInsertObject("FID", Keys({"FShowName"}), 1, 1); });
    EXPECT_EQ(e.Number(), dozud::errObjectExists);
    EXPECT_EQ(e.Source(), "DURER.CommandBuilder.ExecInsertObject");
    EXPECT_EQ(SentOn(trace, "T_Item").size(), 1u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_Item"), Int(2));

    // Another value of the second key field makes the key new.
    EXPECT_EQ(builder->ExecInsertObject("FID", Keys({"FShowName", "FType"}), 1, 1), 3);
}

// The key an update would give is the present fields laid over the stored ones, checked against
// every row but the one updated.
TEST_F(BuilderStatementsTest, AnObjectUpdateChecksTheKeyItWouldGiveAgainstTheOtherRows) {
    struct Case {
        const char* name;
        Entries fields;
        std::int32_t error;  // 0: the update is written
    };
    const Case cases[] = {
        {"the other row's whole key",
         {{"FShowName", Variant("Other")}, {"FType", Int(5)}},
         dozud::errObjectExists},
        // FType 5 is taken with the stored name 'Old': no row has ('Old', 5)
        {"one key field changed, the other kept", {{"FType", Int(5)}}, 0},
        {"the row's own key again", {{"FShowName", Variant("Old")}, {"FType", Int(0)}}, 0},
        {"the other row's name with this row's type", {{"FShowName", Variant("Other")}}, 0},
    };
    // Each case reseeds, so a written update cannot affect the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedItems();
        auto builder = ItemBuilder("T_Item", ValuesOf(c.fields));
        try {
            EXPECT_TRUE(builder->ExecUpdateObject("FID", 1, Keys({"FShowName", "FType"})));
            EXPECT_EQ(c.error, 0) << "nothing was raised";
            EXPECT_EQ(builder->RowsAffected(), 1);
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), c.error);
            EXPECT_EQ(e.Source(), "DURER.CommandBuilder.ExecUpdateObject");
            // A refused update must leave row 1 with its stored key ('Old', 0).
            EXPECT_EQ(Rows("SELECT FShowName, FType FROM T_Item WHERE FID = 1")[0],
                      (std::vector<Variant>{Variant("Old"), Int(0)}));
        }
    }
}

// FNote is present but Empty and is written as Null; FType and FSize, absent, keep 0 and 10, and
// row 2 is not touched.
TEST_F(BuilderStatementsTest, AnObjectUpdateWritesOnlyThePresentFieldsOfItsRow) {
    auto builder = ItemBuilder("T_Item", ValuesOf({{"FShowName", Variant("Renamed")}, {"FNote", Variant()}}));
    EXPECT_TRUE(builder->ExecUpdateObject("FID", 1, Variant("FShowName")));
    EXPECT_EQ(Rows("SELECT FShowName, FType, FSize, FNote FROM T_Item ORDER BY FID"),
              (std::vector<std::vector<Variant>>{{Variant("Renamed"), Int(0), Int(10), Variant::Null()},
                                                 {Variant("Other"), Int(5), Int(20), Variant::Null()}}));
}

TEST_F(BuilderStatementsTest, AnObjectUpdateOfAMissingRowRaisesObjectNotFound) {
    auto builder = ItemBuilder("T_Item", ValuesOf({{"FSize", Int(1)}}));
    // No row has FID 99, so the read of the stored key finds nothing.
    const ComError e = RaisedBy([&] { builder->ExecUpdateObject("FID", 99, Variant("FShowName")); });
    EXPECT_EQ(e.Number(), dozud::errObjectNotFound);
    EXPECT_EQ(e.Source(), "DOZUD.CommandBuilder.ExecUpdateObject");
}

// The builder has no described field, which a delete by key does not need.
TEST_F(BuilderStatementsTest, AnObjectDeleteRaisesOnlyWhenAskedAndNotExactlyOneRowWent) {
    CommandBuilder builder;
    builder.InitClassDataEnv(dataSource);
    builder.Create("T_Item");
    builder.ExecDeleteObject("FID", 99, false);
    EXPECT_EQ(builder.RowsAffected(), 0);

    const ComError e = RaisedBy([&] { builder.ExecDeleteObject("FID", 99, true); });
    EXPECT_EQ(e.Number(), dozud::errObjectNotFound);
    EXPECT_EQ(e.Source(), "DURER.CommandBuilder.ExecDeleteObject");

    builder.ExecDeleteObject("FID", 2, true);
    EXPECT_EQ(builder.RowsAffected(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_Item"), Int(1));
}

TEST_F(BuilderStatementsTest, AKeyFieldWithoutADescriptionIsRefused) {
    auto builder = ItemBuilder("T_Item", ValuesOf({{"FShowName", Variant("New")}}));
    // FCode has no description, so the key list is refused with E_INVALIDARG naming it, and no row
    // is inserted.
    const ComError e = RaisedBy([&] {
        builder->ExecInsertObject("FID", Keys({"FShowName", "FCode"}), 1, 1);
    });
    EXPECT_EQ(e.Number(), automation::E_INVALIDARG);
    EXPECT_NE(e.Description().find("FCode"), std::string::npos);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_Item"), Int(2));
}

// --- plain statements ---

TEST_F(BuilderStatementsTest, PlainStatementsWriteCountAndLeaveNoTimeOut) {
    // Without a filter the update reaches both rows, so RowsAffected is 2 and the time-out set to
    // 15 is left at 0.
    auto builder = ItemBuilder("T_Item", ValuesOf({{"FSize", Int(30)}, {"FAmount", Variant(12.5)}}));
    builder->SetCommandTimeout(15);
    EXPECT_TRUE(builder->ExecUpdate());
    EXPECT_EQ(builder->RowsAffected(), 2);
    EXPECT_EQ(builder->CommandTimeout(), 0);
    // FAmount reaches the decimal(18,2) column as the text "12.5" and is read back as the decimal
    // 12.50.
    EXPECT_EQ(Rows("SELECT FSize, FAmount FROM T_Item WHERE FID = 2")[0],
              (std::vector<Variant>{Int(30), Variant(*automation::Decimal::Parse("12.50"))}));

    // The same builder then deletes by filter, one row, so only FID 2 remains.
    builder->SetFilter("FID=?");
    builder->DescribParam("FID", 3, 0, Int(1));
    builder->ExecDelete();
    EXPECT_EQ(builder->RowsAffected(), 1);
    EXPECT_EQ(Rows("SELECT FID FROM T_Item"), (std::vector<std::vector<Variant>>{{Int(2)}}));
}

// Unlike the plain statements, the object insert, update and delete leave the time-out of 15 as it
// was.
TEST_F(BuilderStatementsTest, ObjectStatementsKeepTheCommandsTimeOut) {
    auto builder = ItemBuilder("T_Item", ValuesOf({{"FShowName", Variant("New")}}));
    builder->SetCommandTimeout(15);
    builder->ExecInsertObject("FID", Variant("FShowName"), 1, 1);
    builder->ExecUpdateObject("FID", 1, Variant("FSize"));
    builder->ExecDeleteObject("FID", 2, true);
    EXPECT_EQ(builder->CommandTimeout(), 15);
}

TEST_F(BuilderStatementsTest, TheBuilderWorksOnTheConnectionItIsGiven) {
    // A connection object: its statements are seen on it.
    const auto cn = ado::Connection::New();
    cn->Open(db.ConnectString());
    // The first update, filtered on FID 1, sets its FSize to 40.
    auto builder = ItemBuilder("T_Item", ValuesOf({{"FSize", Int(40)}}), Variant(cn));
    builder->SetFilter("FID=?");
    builder->DescribParam("FID", 3, 0, Int(1));
    builder->ExecUpdate();
    EXPECT_EQ(Scalar("SELECT FSize FROM T_Item WHERE FID = 1"), Int(40));

    // A connection string: the command opens a connection of its own.
    builder = ItemBuilder("T_Item", ValuesOf({{"FSize", Int(50)}}), Variant(db.ConnectString()));
    // This update has no filter, so both rows get 50 and their sum is 100.
    builder->ExecUpdate();
    EXPECT_EQ(Scalar("SELECT SUM(FSize) FROM T_Item"), Int(100));
}

// --- the single batch ---

TEST_F(BuilderStatementsTest,
       TheSingleBatchInsertAnswersTheIdentityAndTurnsTheServersRefusalIntoObjectExists) {
    auto builder =
        ItemBuilder("T_Auto", ValuesOf({{"FShowName", Variant("Supplier")}, {"FNote", Variant("a")}}));
    // T_Auto is empty, so the identity of the first row is 1, answered as a Decimal.
    EXPECT_EQ(builder->ss_ExecInsertObject(Variant("FShowName")), Variant(automation::Decimal::FromInt64(1)));

    // The same FShowName again makes the batch raise its refusal, which comes back as
    // errObjectExists with the refusal's text as description.
    const ComError exists = RaisedBy([&] { builder->ss_ExecInsertObject(Variant("FShowName")); });
    EXPECT_EQ(exists.Number(), dozud::errObjectExists);
    EXPECT_EQ(exists.Source(), "DURER.CommandBuilder.ss_ExecInsertObject");
    EXPECT_EQ(exists.Description(), "ObjectExists");

    // A failure before the batch runs is not mistaken for the refusal that the connection reported
    // last: the value of FType does not convert to its column's type.
    builder->Fields()->SetValue("FType", Variant("abc"));
    EXPECT_EQ(RaisedBy([&] { builder->ss_ExecInsertObject(Variant("FShowName")); }).Number(),
              ado::adErrDataConversion);
    builder->Fields()->SetValue("FType", Int(1));

    // Any other failure keeps its number and description: FNote may not be NULL.
    builder->Fields()->SetValue("FShowName", Variant("Other"));
    builder->Fields()->SetValue("FNote", Variant::Null());
    const ComError other = RaisedBy([&] { builder->ss_ExecInsertObject(Variant("FShowName")); });
    EXPECT_EQ(other.Number(), automation::E_FAIL);
    EXPECT_EQ(other.Source(), "DURER.CommandBuilder.ss_ExecInsertObject");
    // The description is compared in lower case, so any case of the column name in the server's
    // message passes.
    EXPECT_NE(automation::LowerAscii(other.Description()).find("fnote"), std::string::npos)
        << other.Description();

    // Only the first insert wrote a row; every later call was refused or failed.
    EXPECT_EQ(Rows("SELECT FID, FShowName FROM T_Auto"),
              (std::vector<std::vector<Variant>>{{Int(1), Variant("Supplier")}}));
}

TEST_F(BuilderStatementsTest, NamesThatAreNoPlainSqlNameAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        std::string name;  // the refused name, as the error must show it
        std::function<void(CommandBuilder&)> run;
    };
    const auto values = ValuesOf({{"FShowName", Variant("Supplier")}, {"FType", Int(1)}});
    // Refused here are a semicolon, a dot, brackets, an equals sign with a comma, parentheses,
    // spaces with operators and a leading digit, whether in the table, a field, a primary key or a
    // key field.
    const Case cases[] = {
        {"table", "T_Item; delete from T_Item",
         [&](CommandBuilder& b) { b.Create("T_Item; delete from T_Item", values); }},
        {"table with a schema", "dbo.T_Item", [&](CommandBuilder& b) { b.Create("dbo.T_Item", values); }},
        {"field", "FType=FSize,FNote",
         [](CommandBuilder& b) { b.DescribField("FType=FSize,FNote", 3, 0, false); }},
        {"quoted field", "[FType]", [](CommandBuilder& b) { b.DescribField("[FType]", 3, 0, false); }},
        {"primary key of the insert", "FID) select 9,'x',1 --",
         [](CommandBuilder& b) { b.ExecInsertObject("FID) select 9,'x',1 --", Variant("FShowName"), 1, 1); }},
        {"primary key of the update", "FID=FID or 1",
         [](CommandBuilder& b) { b.ExecUpdateObject("FID=FID or 1", 1, Variant("FShowName")); }},
        {"primary key of the delete", "FID>0 or FID",
         [](CommandBuilder& b) { b.ExecDeleteObject("FID>0 or FID", 1, false); }},
        {"key field of the insert", "FShowName is null or 1=1 or FShowName",
         [](CommandBuilder& b) {
             b.ExecInsertObject("FID", Keys({"FType", "FShowName is null or 1=1 or FShowName"}), 1, 1);
         }},
        {"key field of the update", "1FType",
         [](CommandBuilder& b) { b.ExecUpdateObject("FID", 1, Variant("1FType")); }},
        {"key field of the batch insert", "FShowName)--",
         [](CommandBuilder& b) { b.ss_ExecInsertObject(Variant("FShowName)--")); }},
    };
    const auto before = Rows("SELECT FID, FShowName, FType, FSize FROM T_Item ORDER BY FID");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto builder = ItemBuilder("T_Item", values);
        ado::TraceScope trace;
        const ComError e = RaisedBy([&] { c.run(*builder); });
        // Each refusal is error 5 with the refused name in quotes in its description.
        EXPECT_EQ(e.Number(), 5);
        EXPECT_NE(e.Description().find("'" + c.name + "'"), std::string::npos) << e.Description();
        // front() is reached only when the expectation fails, that is when the trace is not empty.
        EXPECT_TRUE(trace.Statements().empty()) << trace.Statements().front().Sent;
    }
    // No case may have changed a row of T_Item.
    EXPECT_EQ(Rows("SELECT FID, FShowName, FType, FSize FROM T_Item ORDER BY FID"), before);
    // Plain names of any case and with digits and underscores pass.
    auto builder = ItemBuilder("T_Item", ValuesOf({{"FShowName", Variant("New")}, {"FType", Int(7)}}));
    // The lower-case "fid" passes the name check and finds FID, so the update of row 1 goes
    // through.
    EXPECT_TRUE(builder->ExecUpdateObject("fid", 1, Variant("FShowName")));
    EXPECT_EQ(Scalar("SELECT FType FROM T_Item WHERE FID = 1"), Int(7));
}

}  // namespace
}  // namespace buildertest
