/*
 * Runs multi-statement batches through the ado layer against a scratch database and checks the
 * results. It covers walking the several results of one batch, affected-row counts,
 * if/raiserror/else control flow with parameters, raiserror below error severity, text rejected
 * before anything runs, ALTER COLUMN, and the statement trace. Each fixture's SetUp declares its
 * table through ScratchDatabase, and each test opens its own connection. Expected failures are
 * caught as ComError by RaisedBy and then matched against the connection's Errors collection.
 * Checks that differ by backend branch on db.IsPostgres() and read the schema with that database's
 * own SQL.
 */
#include <gtest/gtest.h>

#include <thread>

#include "RaisedBy.h"
#include "ScratchDatabase.h"
#include "ado/Command.h"
#include "ado/Recordset.h"
#include "ado/StatementTrace.h"
#include "automation/ComError.h"
#include "automation/Decimal.h"

namespace ado {
namespace {

using automation::ComError;
using automation::Decimal;
using automation::Variant;
using testsupport::RaisedBy;

class Batches : public ::testing::Test {
  protected:
    void SetUp() override {
        // FID autoincrements, so in the fresh table the first two inserts get identities 1 and 2,
        // which IfRaiserrorElseIdentityInsertsThenRefuses expects.
        db.Declare(
            "CREATE TABLE T_Obj (FID INTEGER PRIMARY KEY AUTOINCREMENT, FName varchar(20) NOT NULL, FValue "
            "varchar(10) NULL)");
    }
    // The command builder's single-batch insert: refuses a name already present, else inserts
    // and answers the new identity.
    automation::Ref<Recordset> InsertObject(const automation::Ref<Connection>& cn, const char* name) {
        auto cmd = Command::New();
        cmd->SetActiveConnection(Variant(cn));
        cmd->SetCommandType(adCmdText);
        // The name appears twice in the text, once for the exists check and once for the insert,
        // so it is appended as two parameters that fill the two ?s in order.
        cmd->SetCommandText(
            "if exists (select * from T_Obj where FName=?) raiserror('ObjectExists', 16, 1) else begin "
            "insert into "
            "T_Obj(FName) values (?) select @@IDENTITY  end");
        cmd->Parameters()->Append(
            Variant(Command::CreateParameter("", adVarChar, adParamInput, 20, Variant(name))));
        cmd->Parameters()->Append(
            Variant(Command::CreateParameter("FName", adVarChar, adParamInput, 20, Variant(name))));
        // For a new name the batch's one result is the row of select @@IDENTITY; for a name
        // already present, the raiserror makes Execute throw instead.
        return cmd->Execute();
    }
    testsupport::ScratchDatabase db;
};

TEST_F(Batches, NextRecordsetWalksTheResultsOfABatch) {
    auto cn = db.Open();
    auto rs = cn->Execute(
        "insert into T_Obj (FName) values ('a')\nselect 1 as First\nupdate T_Obj set FValue = 'v'\n"
        "select FName as Second from T_Obj\nselect count(*) as Third from T_Obj");
    EXPECT_EQ(rs->Fields()->Item(Variant("First"))->Value(), Variant(std::int32_t{1}));
    Variant affected;
    // The insert before the First select yields no recordset. NextRecordset skips the update,
    // which returns no rows, and lands on the Second select, answering the same Recordset object
    // with -1 as affected.
    auto same = rs->NextRecordset(&affected);
    EXPECT_EQ(same, rs);
    EXPECT_EQ(affected, Variant(std::int32_t{-1}));
    EXPECT_EQ(rs->Fields()->Item(Variant("Second"))->Value(), Variant("a"));
    rs = rs->NextRecordset();
    ASSERT_TRUE(rs);
    // Field lookup ignores case: "third" finds the column named Third.
    EXPECT_EQ(rs->Fields()->Item(Variant("third"))->Value(), Variant(std::int32_t{1}));
    // Past the last result, NextRecordset answers null and leaves the recordset closed.
    EXPECT_FALSE(rs->NextRecordset());
    EXPECT_EQ(rs->State(), adStateClosed);
}

TEST_F(Batches, RecordsAffectedCountsTheChangedRows) {
    auto cn = db.Open();
    cn->Execute("insert into T_Obj (FName) values ('a')\ninsert into T_Obj (FName) values ('b')");
    Variant affected;
    // The update touched both rows inserted above, so affected is 2; a select reports -1 instead
    // of a row count.
    cn->Execute("update T_Obj set FValue = 'x'", &affected);
    EXPECT_EQ(affected, Variant(std::int32_t{2}));
    cn->Execute("select FName from T_Obj", &affected);
    EXPECT_EQ(affected, Variant(std::int32_t{-1}));
}

TEST_F(Batches, IfRaiserrorElseIdentityInsertsThenRefuses) {
    auto cn = db.Open();
    // expected is both the loop's case and the identity that insert should get: 1 for "first",
    // then 2 for "second".
    for (int expected : {1, 2}) {
        auto rs = InsertObject(cn, expected == 1 ? "first" : "second");
        auto id = rs->Fields()->Item(Variant(std::int32_t{0}))->Value();
        // @@IDENTITY arrives as a decimal (VT_DECIMAL, field type adNumeric), not as an integer.
        EXPECT_EQ(id.Type(), automation::VT_DECIMAL);
        EXPECT_EQ(id, Variant(Decimal::FromInt64(expected)));
        EXPECT_EQ(rs->Fields()->Item(Variant(std::int32_t{0}))->Type(), adNumeric);
    }
    // Inserting "first" again takes the raiserror branch, so the batch inserts nothing.
    ComError e = RaisedBy([&] { InsertObject(cn, "first"); });
    EXPECT_EQ(e.Number(), automation::E_FAIL);
    EXPECT_EQ(e.Description(), "ObjectExists");
    // A severity-16 raiserror surfaces twice: as the thrown ComError and as exactly one Error on
    // the connection.
    ASSERT_EQ(cn->Errors()->Count(), 1);
    auto error = cn->Errors()->Item(Variant(std::int32_t{0}));
    EXPECT_EQ(error->NativeError(), 50000);
    EXPECT_EQ(error->SQLState(), "42000");
    EXPECT_EQ(error->Description(), "ObjectExists");
    // Still two rows: the refused insert changed nothing.
    EXPECT_EQ(db.Value("select count(*) from T_Obj"), Variant(std::int32_t{2}));
}

TEST_F(Batches, LowSeverityRaiserrorIsAMessage) {
    auto cn = db.Open();
    // Severity 10 does not stop the batch: the select after it still returns 5, while the message
    // is recorded in Errors with the same native number.
    auto rs = cn->Execute("raiserror('Just so you know', 10, 1)\nselect 5 as Five");
    EXPECT_EQ(rs->Fields()->Item(Variant("Five"))->Value(), Variant(std::int32_t{5}));
    ASSERT_EQ(cn->Errors()->Count(), 1);
    EXPECT_EQ(cn->Errors()->Item(Variant(std::int32_t{0}))->NativeError(), 50000);
}

TEST_F(Batches, TextTheFrontEndRefusesRunsNothing) {
    auto cn = db.Open();
    // The unparseable second statement fails the whole batch before it runs, so the valid insert
    // ahead of it never executes and the count stays 0.
    ComError e = RaisedBy([&] { cn->Execute("insert into T_Obj (FName) values ('a')\nselect from where"); });
    EXPECT_EQ(e.Source(), db.ErrorSource());
    EXPECT_EQ(cn->Errors()->Item(Variant(std::int32_t{0}))->SQLState(), "42000");
    EXPECT_EQ(db.Value("select count(*) from T_Obj"), Variant(std::int32_t{0}));
}

class AlterColumn : public Batches {
  protected:
    // Replaces Batches::SetUp without calling it, so only T_Card exists here; the index on FCode
    // lets the tests check that an alter keeps it.
    void SetUp() override {
        db.Declare(
            "CREATE TABLE T_Card (FID int NOT NULL PRIMARY KEY, FAmount decimal(18,2) NULL, FCode "
            "varchar(10) "
            "NULL);\nCREATE INDEX IX_Card_Code ON T_Card (FCode)");
        // Seeds amounts 12.5, null and -0.25 and codes '12', 'abcdef' and '7': two codes read as
        // numbers (summing to 19) and one does not.
        db.Run("insert into T_Card (FID, FAmount, FCode) values (1, 12.5, '12')");
        db.Run("insert into T_Card (FID, FAmount, FCode) values (2, null, 'abcdef')");
        db.Run("insert into T_Card (FID, FAmount, FCode) values (3, -0.25, '7')");
    }
    // The first column of a query of the database's own SQL, outside the layer.
    std::vector<std::string> Column(const std::string& sql) const {
        std::vector<std::string> values;
        // Reads through db.Rows, not the ado layer, so the checks see the stored schema and data
        // directly.
        for (const auto& row : db.Rows(sql)) values.push_back(row.at(0));
        return values;
    }
    // FCode's type as the database itself reports it ("varchar(10)").
    std::string CodeType() const {
        return Column(db.IsPostgres() ? "select 'varchar(' || character_maximum_length || ')' from "
                                        "information_schema.columns where table_name = 't_card' and "
                                        "column_name = 'fcode'"
                                      : "select type from pragma_table_info('T_Card') where name = 'FCode'")
            .at(0);
    }
};

TEST_F(AlterColumn, KeepsRowsIndexesAndConvertsValues) {
    auto cn = db.Open();
    // Widening the scale from 2 to 4 rescales stored values: 12.5 reads back as 12.5000 and -0.25
    // as -0.2500, while null stays null.
    cn->Execute("alter table T_Card alter column FAmount decimal(18,4)");
    auto rs = cn->Execute("select FID, FAmount, FCode from T_Card order by FID");
    auto amount = rs->Fields()->Item(Variant("FAmount"));
    EXPECT_EQ(amount->Type(), adNumeric);
    EXPECT_EQ(amount->NumericScale(), 4);
    std::vector<std::string> seen;
    // amount was fetched once and still reads the current row after each MoveNext.
    for (; !rs->Eof(); rs->MoveNext())
        seen.push_back(amount->Value().IsNull() ? "NULL" : amount->Value().Get<Decimal>().ToString());
    EXPECT_EQ(seen, (std::vector<std::string>{"12.5000", "NULL", "-0.2500"}));

    cn->Execute("alter table T_Card alter column FCode varchar(40)");
    // The 22-character code fits only because FCode was widened from 10 to 40.
    cn->Execute("insert into T_Card (FID, FCode) values (4, 'a code longer than ten')");
    EXPECT_EQ(CodeType(), "varchar(40)");
    if (db.IsPostgres()) {
        EXPECT_EQ(Column("select indexname from pg_indexes where tablename = 't_card' and indexname not like "
                         "'%pkey'"),
                  (std::vector<std::string>{"ix_card_code"}));
    } else {
        // "sql is not null" leaves out SQLite's automatic indexes, such as the one behind the
        // primary key, so only the declared index is listed.
        EXPECT_EQ(Column("select name from sqlite_schema where type = 'index' and tbl_name = 'T_Card' and "
                         "sql is not null"),
                  (std::vector<std::string>{"IX_Card_Code"}));
        // SQLite's integrity check must still pass after the table was changed.
        EXPECT_EQ(Column("pragma integrity_check"), (std::vector<std::string>{"ok"}));
    }
}

TEST_F(AlterColumn, UnlimitedSizesAreDeclaredAndReadBack) {
    auto cn = db.Open();
    cn->Execute("alter table T_Card add FMemo varchar(max) null");
    cn->Execute("alter table T_Card alter column FCode varchar(max)");
    // + concatenates text here: row 2's code "abcdef" makes FMemo "abcdefabcdef".
    cn->Execute("update T_Card set FMemo = FCode + FCode where FID = 2");
    auto rs = cn->Execute("select FCode, FMemo from T_Card where FID = 2");
    for (const char* name : {"FCode", "FMemo"})
        EXPECT_EQ(rs->Fields()->Item(Variant(name))->Type(), adLongVarChar) << name;
    EXPECT_EQ(rs->Fields()->Item(Variant("FMemo"))->Value(), Variant("abcdefabcdef"));
}

TEST_F(AlterColumn, TextToNumberConvertsOrFailsLeavingTheTable) {
    auto cn = db.Open();
    // "abcdef" cannot become an int, so the alter fails and its message names that value.
    ComError e = RaisedBy([&] { cn->Execute("alter table T_Card alter column FCode int"); });
    EXPECT_NE(e.Description().find("abcdef"), std::string::npos) << e.Description();
    // Narrowing to three characters would cut "abcdef", so this alter fails too.
    e = RaisedBy([&] { cn->Execute("alter table T_Card alter column FCode varchar(3)"); });
    // Truncation, as the server numbers it (each backend words it its own way).
    EXPECT_EQ(cn->Errors()->Item(Variant(std::int32_t{0}))->NativeError(), 8152) << e.Description();
    EXPECT_EQ(cn->Errors()->Item(Variant(std::int32_t{0}))->SQLState(), "22001");
    // After both failures, the column keeps its type and every row its value.
    EXPECT_EQ(CodeType(), "varchar(10)");
    EXPECT_EQ(Column("select FCode from T_Card order by FID"),
              (std::vector<std::string>{"12", "abcdef", "7"}));

    // Removing the only non-numeric code lets the int conversion succeed: '12' + '7' sums to 19.
    cn->Execute("delete from T_Card where FID = 2");
    cn->Execute("alter table T_Card alter column FCode int");
    auto rs = cn->Execute("select sum(FCode) as Total from T_Card");
    EXPECT_EQ(rs->Fields()->Item(Variant("Total"))->Value().ToInt32(), 19);
}

TEST_F(Batches, StatementTraceRecordsWhatWasSentInOrder) {
    auto cn = db.Open();
    // Runs before any TraceScope exists, so it is not among the recorded statements.
    cn->Execute("select 1 as Before");
    {
        TraceScope trace;
        InsertObject(cn, "traced");
        cn->Execute("select FName from T_Obj");
        const auto statements = trace.Statements();
        ASSERT_EQ(statements.size(), 2u);
        // Sent is the text as the caller gave it; Translated holds the statements the backend
        // received for it.
        EXPECT_EQ(statements[0].Sent.substr(0, 10), "if exists ");
        EXPECT_FALSE(statements[0].Translated.empty());
        // Both bound values are recorded, one for each ? of InsertObject's batch.
        EXPECT_EQ(statements[0].Parameters, (std::vector<Variant>{Variant("traced"), Variant("traced")}));
        EXPECT_EQ(statements[1].Sent, "select FName from T_Obj");
        ASSERT_EQ(statements[1].Translated.size(), 1u);
        EXPECT_NE(automation::LowerAscii(statements[1].Translated[0]).find("t_obj"), std::string::npos);
        {
            // While the inner scope lives, it collects the statements, and the outer scope does
            // not see them.
            TraceScope inner;
            cn->Execute("select 2 as InnerValue");
            EXPECT_EQ(inner.SentTexts(), (std::vector<std::string>{"select 2 as InnerValue"}));
        }
        EXPECT_EQ(trace.Statements().size(), 2u);  // the inner scope collected the inner statement
    }
    // Once the last scope ends, tracing is off again.
    EXPECT_FALSE(StatementTrace::On());
    // A new process-wide scope starts empty: nothing from the earlier scopes carries over.
    TraceScope later(TraceScope::Reach::Process);
    EXPECT_TRUE(later.Statements().empty());
}

TEST_F(Batches, ProcessTraceCollectsEveryThread) {
    TraceScope trace(TraceScope::Reach::Process);
    // The statement runs on another thread with its own connection; a Process-reach scope still
    // records it.
    std::thread([&] { db.Open()->Execute("select count(*) as n from T_Obj"); }).join();
    EXPECT_EQ(trace.SentTexts(), (std::vector<std::string>{"select count(*) as n from T_Obj"}));
    // Clear empties the scope's collection, and the scope stays alive.
    trace.Clear();
    EXPECT_TRUE(trace.Statements().empty());
}

}  // namespace
}  // namespace ado
