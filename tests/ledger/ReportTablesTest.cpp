/*
 * Exercises two ledger report helpers against a demo company database. CreateMidTableForQuery
 * turns a ledger table name into that name or into a parenthesised UNION of its backup table and
 * the live rows the backup lacks. GetDefaultWorkBookInfo reads the default work book row. The
 * union path is switched on only by the presence of t_fabalanceBackUp; once it exists, the helper
 * also creates the other backups as empty copies. The tests check the returned text, the exact SQL
 * seen through an ado trace, and that failures surface as ComError number 5 whose source ends with
 * the helper's qualified name.
 */
#include <gtest/gtest.h>

#include "ComponentCalls.h"
#include "ado/Recordset.h"
#include "ado/StatementTrace.h"
#include "automation/ComError.h"
#include "data/CDataSource.h"
#include "frame/RequestContext.h"
#include "ledger/ReportTables.h"

namespace {

using automation::ComError;
using automation::Variant;
using dozud::CreateMidTableForQuery;
using dozud::GetDefaultWorkBookInfo;

// Exact text expected for t_FABalance once the backup exists: the backup's rows first, then live
// rows whose FBalID the backup lacks, each part ended by CR LF so the whole can follow a FROM.
constexpr const char* kBalanceUnion =
    " (select * from t_fabalanceBackUp \r\n Union \r\n"
    " select * from t_fabalance where FBalID not in (select FBalID from t_fabalancebackup) ) \r\n";

// Adds two probes over the fixture's db helper; both splice their argument into SQL text, so
// callers pass known table names only.
class ReportTablesTest : public carditemtest::DemoCompanyTest {
  protected:
    // Counts SYSOBJECTS rows of xtype 'U' whose ID matches OBJECT_ID of the name, so a view or an
    // unknown name answers false.
    bool TableExists(std::string_view table) const {
        return db->Value("SELECT count(*) FROM SYSOBJECTS WHERE ID = OBJECT_ID('" + std::string(table) +
                         "') AND xtype = 'U'")
                   .ToInt32() > 0;
    }
    // The alias x lets the same probe count a plain table or a parenthesised union, since a
    // derived table in FROM needs a name.
    std::int32_t Count(const std::string& from) const {
        return db->Value("SELECT count(*) FROM " + from + " x").ToInt32();
    }
};

// Without t_fabalanceBackUp the helper hands each name back unchanged and creates none of the
// three other backups.
TEST_F(ReportTablesTest, WithoutTheBalanceBackupNamesStayAndNothingIsCreated) {
    const auto cn = db->Open();
    EXPECT_EQ(CreateMidTableForQuery(cn, "t_FABalance"), "t_FABalance");
    EXPECT_EQ(CreateMidTableForQuery(cn, "t_FACard"), "t_FACard");
    for (const char* backup : {"t_faalterBackUp", "t_fabalcardBackUp", "t_FACardBackUp"})
        EXPECT_FALSE(TableExists(backup)) << backup;
}

TEST_F(ReportTablesTest, WithTheBalanceBackupTheOtherBackupsAreMadeAndTablesBecomeUnions) {
    // The where 1=2 copies the columns but no rows, and this empty table is enough to turn on the
    // union path.
    db->Run("select * into t_fabalanceBackUp from t_fabalance where 1=2");
    const auto cn = db->Open();
    EXPECT_EQ(CreateMidTableForQuery(cn, "t_FABalance"), kBalanceUnion);
    for (const char* backup : {"t_faalterBackUp", "t_fabalcardBackUp", "t_FACardBackUp"})
        EXPECT_TRUE(TableExists(backup)) << backup;
    // A second call finds every backup and makes none again; names of any case are known.
    EXPECT_EQ(CreateMidTableForQuery(cn, "T_FABALANCE"), kBalanceUnion);
    // Each table pairs with its own key: t_faalter and t_facard compare FAlterID, while
    // t_fabalcard compares FBalID like the balance table.
    EXPECT_EQ(CreateMidTableForQuery(cn, "t_faalter"),
              " (select * from t_faalterbackup \r\n Union \r\n"
              " select * from t_faalter where FAlterID not in (select FAlterID from t_faalterbackup) ) \r\n");
    EXPECT_EQ(CreateMidTableForQuery(cn, "T_FaBalCard"),
              " (select * from t_fabalcardbackup \r\n Union \r\n"
              " select * from t_fabalcard where FBalID not in (select FBalID from t_fabalcardbackup) ) \r\n");
    EXPECT_EQ(CreateMidTableForQuery(cn, "t_facard"),
              " (select * from t_facardbackup \r\n Union \r\n"
              " select * from t_FACard where FAlterID not in (select FAlterID from t_facardbackup) ) \r\n");
    // A table outside the four known ones comes back as its own name even on the union path.
    EXPECT_EQ(CreateMidTableForQuery(cn, "t_faworkbook"), "t_faworkbook");
}

// The name goes back into the caller's FROM clause: anything but a table's name is refused before
// a backup table is made.
TEST_F(ReportTablesTest, RefusesWhatIsNoTableName) {
    // The backup exists, so a bad name that got through would go on to the step that makes the
    // other backups.
    db->Run("select * into t_fabalanceBackUp from t_fabalance where 1=2");
    const auto cn = db->Open();
    // Covers a trailing clause, a second statement, a subquery, an alias, a comment marker and the
    // empty string.
    for (const char* table : {"t_fabalance where 1=0", "t_faalter;drop table t_faworkbook",
                              "(select * from t_faworkbook)", "t_facard x", "t_facard--", ""}) {
        SCOPED_TRACE(table);
        try {
            CreateMidTableForQuery(cn, table);
            ADD_FAILURE() << "accepted";
        } catch (const ComError& e) {
            // Every refusal is error 5; its source ends with the helper's qualified name after CR
            // LF, and its description quotes the refused text.
            EXPECT_EQ(e.Number(), 5);
            EXPECT_TRUE(e.Source().ends_with("\r\nDozUdRptIncDec.RptIncDecInfo.CreateMidTableForQuery"))
                << e.Source();
            EXPECT_NE(e.Description().find("'" + std::string(table) + "'"), std::string::npos)
                << e.Description();
        }
    }
    // No backup was made and the statement after the semicolon never ran, so t_faworkbook still
    // exists.
    for (const char* backup : {"t_faalterBackUp", "t_fabalcardBackUp", "t_FACardBackUp"})
        EXPECT_FALSE(TableExists(backup)) << backup;
    EXPECT_TRUE(TableExists("t_faworkbook"));
    // A qualified name is a name.
    EXPECT_EQ(CreateMidTableForQuery(cn, "dbo.t_faworkbook"), "dbo.t_faworkbook");
}

// The trace shows two sends: a row-count probe for t_fabalanceBackUp, then one batch that makes
// each missing backup behind IF NOT EXISTS, in the order alter, balcard, card, whichever table was
// asked for.
TEST_F(ReportTablesTest, SendsTheCheckAndTheBackupBatchAsWritten) {
    db->Run("select * into t_fabalanceBackUp from t_fabalance where 1=2");
    const auto cn = db->Open();
    ado::TraceScope trace;
    CreateMidTableForQuery(cn, "t_faalter");
    const std::vector<std::string> expected{
        "SELECT count(*) RecordCount FROM SYSOBJECTS WHERE ID = OBJECT_ID('t_fabalanceBackUp') AND xtype = "
        "'U'\r\n",
        " IF not EXISTS ( SELECT 1 FROM SYSOBJECTS WHERE ID = OBJECT_ID('t_faalterBackUp') AND xtype = 'U') "
        "\r\n"
        " select * into t_faalterBackUp from t_faalter where 1=2 \r\n"
        " IF not EXISTS ( SELECT 1 FROM SYSOBJECTS WHERE ID = OBJECT_ID('t_fabalcardBackUp') AND xtype = "
        "'U') "
        "\r\n"
        " select * into t_fabalcardBackUp from t_fabalcard where 1=2 \r\n"
        " IF not EXISTS ( SELECT 1 FROM SYSOBJECTS WHERE ID = OBJECT_ID('t_FACardBackUp') AND xtype = 'U') "
        "\r\n"
        " select * into t_FACardBackUp from t_FACard where 1=2 \r\n"};
    EXPECT_EQ(trace.SentTexts(), expected);
}

// Checks the meaning of the union: the backup's copy of a balance replaces the live row with the
// same FBalID, and a row found only in the backup is added.
TEST_F(ReportTablesTest, TheUnionReadsBackupRowsInPlaceOfTheirLiveRows) {
    db->Run("select * into t_fabalanceBackUp from t_fabalance where 1=2");
    const std::int32_t live = Count("t_fabalance");
    // The test needs at least one live balance to copy into the backup.
    ASSERT_GT(live, 0);
    // One balance kept in the backup (with another value), one that only the backup has.
    db->Run(
        "insert into t_fabalanceBackUp select * from t_fabalance where FBalID = (select min(FBalID) from "
        "t_fabalance)");
    // Marks every backup row with FDepr = -1 so that rows read from the backup can be counted
    // apart.
    db->Run("update t_fabalanceBackUp set FDepr = -1");
    // This row has FBalID 99999, which the live demo data is taken not to hold, so it reaches the
    // union only through the backup.
    db->Run(
        "insert into t_fabalanceBackUp (FBalID, FAssetID, FYear, FPeriod, FNumP, FNumAlter, FOrgValue, "
        "FDepr) "
        "values (99999, 1, 2000, 1, 0, 0, 0, -1)");
    const std::string mid = CreateMidTableForQuery(db->Open(), "t_fabalance");
    // Worked: with live = n, the union holds n - 1 live rows, the copied balance and the extra
    // row, n + 1 in all.
    EXPECT_EQ(Count(mid), live + 1);
    EXPECT_EQ(db->Value("SELECT count(*) FROM " + mid + " x WHERE FDepr = -1").ToInt32(), 2);
}

// The scratch database has only t_fabalanceBackUp, so the backup batch fails on the missing source
// tables. That database error comes back as number 5, with the database's own source, CR LF, then
// the helper's name.
TEST(ReportTablesFailure, FailuresBecomeErrorFiveWithBothSources) {
    testsupport::ScratchDatabase db;  // no ledger tables: the backups cannot be made
    db.Declare("CREATE TABLE t_fabalanceBackUp (FBalID int NOT NULL)");
    try {
        CreateMidTableForQuery(db.Open(), "t_fabalance");
        ADD_FAILURE() << "made backups of missing tables";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), 5);
        EXPECT_EQ(e.Source(), db.ErrorSource() + "\r\nDozUdRptIncDec.RptIncDecInfo.CreateMidTableForQuery");
        EXPECT_FALSE(e.Description().empty());
    }
}

// Each call re-runs InitContext with the DSN for the given language, so one test can switch
// between CHS and EN.
class DefaultWorkBookTest : public carditemtest::DemoCompanyTest {
  protected:
    dozud::CDataSource& DataSource(std::string_view language = "CHS") {
        context.InitContext(Dsn(language), true);
        return *context.DataSource();
    }
    dozud::RequestContext context;
};

TEST_F(DefaultWorkBookTest, AnswersTheDefaultBooksRow) {
    // The default book is FID 1, and the row carries the ten columns of the helper's select,
    // FCoppy among them.
    const auto rs = GetDefaultWorkBookInfo(DataSource(), true);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields()->Count(), 10);
    EXPECT_EQ(rs->Fields()->Item(Variant("FID"))->Value().ToInt32(), 1);
    EXPECT_EQ(rs->Fields()->Item(Variant("FName"))->Value(), Variant("主账簿"));
    EXPECT_EQ(rs->Fields()->Item(Variant("FCoppy"))->Name(), "FCoppy");
}

TEST_F(DefaultWorkBookTest, SendsTheTwoLinesAsWritten) {
    auto& ds = DataSource();
    ado::TraceScope trace;
    GetDefaultWorkBookInfo(ds, false);
    // After the statements that set up the new connection.
    const auto sent = trace.SentTexts();
    ASSERT_FALSE(sent.empty());
    // The select skips FID 0 and keeps only rows flagged FDefault = 1; it is the last text sent,
    // after the setup statements of the new connection.
    EXPECT_EQ(sent.back(),
              " select FID,FNumber,FName,FLevel,FParentId,FDetail,FDescription,FDeprPolicyID,FDefault,FCoppy "
              "\r\n from t_faworkbook where fid<>0 and fdefault=1");
}

// A row with FID 0 answers no book even when it is flagged default, because of the fid<>0 filter.
TEST_F(DefaultWorkBookTest, BookZeroIsNoBook) {
    db->Run("update t_faworkbook set FDefault = 0");
    db->Run("insert into t_faworkbook (FID, FNumber, FName, FDefault) values (0, '00', 'none', 1)");
    EXPECT_EQ(GetDefaultWorkBookInfo(DataSource(), false)->RecordCount(), 0);
}

// With false an empty result is returned as it is; with true it raises error 5, whose description
// follows the context's language, here EN.
TEST_F(DefaultWorkBookTest, WithoutADefaultBookAnswersEmptyOrRaisesTranslated) {
    db->Run("update t_faworkbook set FDefault = 0");
    EXPECT_EQ(GetDefaultWorkBookInfo(DataSource(), false)->RecordCount(), 0);
    try {
        GetDefaultWorkBookInfo(DataSource("EN"), true);
        ADD_FAILURE() << "no default book, no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), 5);
        EXPECT_EQ(e.Source(), "DozUdRptIncDec.GlobalFun.GetDefaultWorkBookInfo");
        EXPECT_EQ(e.Description(), "There is no default book");
    }
}

// Dropping the table under the context makes the select fail; the error keeps E_FAIL, but its
// source becomes just the helper's qualified name.
TEST_F(DefaultWorkBookTest, DatabaseErrorsKeepTheirNumberAndTakeTheSource) {
    db->Native("DROP TABLE t_faworkbook");
    try {
        GetDefaultWorkBookInfo(DataSource(), false);
        ADD_FAILURE() << "read a dropped table";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), automation::E_FAIL);
        EXPECT_EQ(e.Source(), "DozUdRptIncDec.GlobalFun.GetDefaultWorkBookInfo");
    }
}

}  // namespace
