// Column lists of the statements that copy and refresh rows between a table and its backup, read
// from the table's columns at run time and run in those statements on the run's backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallerDataSource.h"
#include "ComponentCalls.h"
#include "CustomItemTables.h"
#include "ado/Connection.h"
#include "automation/ComError.h"
#include "ledger/ColumnLists.h"

using automation::ComError;

namespace {

class ColumnListsTest : public carditemtest::DemoCompanyTest {
  protected:
    void SetUp() override {
        DemoCompanyTest::SetUp();
        db->Declare(
            "CREATE TABLE t_Scheme (FID int NOT NULL PRIMARY KEY, FName varchar(40) NULL, "
            "FAMulAlterClassID int NULL, FType int NULL);\n"
            "CREATE TABLE t_SchemeBak (FID int NOT NULL PRIMARY KEY, FName varchar(40) NULL, "
            "FAMulAlterClassID int NULL, FType int NULL);\n"
            "CREATE TABLE t_KeyOnly (FID int NOT NULL PRIMARY KEY);\n"
            "CREATE TABLE t_Change (ÄnderungsID int NOT NULL PRIMARY KEY, FName varchar(40) NULL)");
    }

    std::string AssignList(const std::string& table, const std::string& key,
                           const std::string& prefix) const {
        return dozud::GetAssignList(ledgertest::CallerDataSource(Dsn()), table, key, prefix);
    }
    std::string CopyList(const std::string& table, const std::string& key, const std::string& prefix) const {
        return dozud::GetCopyColumnList(db->Open(), table, key, prefix);
    }
    std::vector<std::string> Rows(const std::string& tsql) const { return carditemtest::Rows(*db, tsql); }
};

TEST_F(ColumnListsTest, ListsEveryColumnButTheKeyInColumnOrder) {
    struct Case {
        const char* table;
        const char* key;
        const char* prefix;
        const char* assign;
        const char* copy;
    };
    const Case cases[] = {
        {"t_Scheme", "fid", "b.", "FName=b.FName,FAMulAlterClassID=b.FAMulAlterClassID,FType=b.FType",
         "b.FName,b.FType"},
        {"T_SCHEME", "FID", "", "FName=FName,FAMulAlterClassID=FAMulAlterClassID,FType=FType", "FName,FType"},
        {"t_Scheme", "FName", "dbo.b.",
         "FID=dbo.b.FID,FAMulAlterClassID=dbo.b.FAMulAlterClassID,FType=dbo.b.FType",
         "dbo.b.FID,dbo.b.FType"},
        {"t_Scheme", "famulalterclassid", "b.", "FID=b.FID,FName=b.FName,FType=b.FType",
         "b.FID,b.FName,b.FType"},
        {"t_Scheme", "", "b.", "FID=b.FID,FName=b.FName,FAMulAlterClassID=b.FAMulAlterClassID,FType=b.FType",
         "b.FID,b.FName,b.FType"},
        {"t_KeyOnly", "FID", "b.", "", ""},
        // The key is known whatever the case of its letters, A-Z or not.
        {"t_Change", "äNDERUNGSid", "b.", "FName=b.FName", "b.FName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.key + " " + c.prefix);
        EXPECT_EQ(AssignList(c.table, c.key, c.prefix), c.assign);
        EXPECT_EQ(CopyList(c.table, c.key, c.prefix), c.copy);
    }
}

// A copy into the backup and a refresh of the backup from the table, built with the lists: the
// key is written by the statement itself, the alteration class is neither copied nor lost.
TEST_F(ColumnListsTest, ListsBuildWorkingCopyAndRefreshStatements) {
    db->Run("insert into t_Scheme (FID, FName, FAMulAlterClassID, FType) values (1, 'a', 7, 1)");
    db->Run("insert into t_Scheme (FID, FName, FAMulAlterClassID, FType) values (2, 'b', 8, 2)");
    db->Run("insert into t_SchemeBak (FID, FAMulAlterClassID) values (1, 70)");

    db->Run("insert into t_SchemeBak (FID, " + CopyList("t_Scheme", "FID", "") + ") select s.FID, " +
            CopyList("t_Scheme", "FID", "s.") + " from t_Scheme s where s.FID=2");
    EXPECT_EQ(Rows("select FID, FName, FAMulAlterClassID, FType from t_SchemeBak order by FID"),
              (std::vector<std::string>{"1|NULL|70|NULL", "2|b|NULL|2"}));

    db->Run("update t_SchemeBak set " + AssignList("t_Scheme", "FID", "b.") +
            " from t_Scheme b where t_SchemeBak.FID=b.FID");
    EXPECT_EQ(Rows("select FID, FName, FAMulAlterClassID, FType from t_SchemeBak order by FID"),
              (std::vector<std::string>{"1|a|7|1", "2|b|8|2"}));
}

TEST_F(ColumnListsTest, AMissingTableFailsInTheDatabase) {
    try {
        AssignList("t_NoSuchTable", "FID", "b.");
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        EXPECT_NE(e.Number(), 5);
        EXPECT_EQ(e.Source(), db->ErrorSource());
    }
    EXPECT_THROW(CopyList("t_NoSuchTable", "FID", "b."), ComError);
}

// Table names and prefixes reach the text only as plain names, and so do the columns the database
// reports; the copy list needs a connection.
TEST_F(ColumnListsTest, RefusesNamesThatAreNotPlain) {
    // A column whose name holds a blank (the front end declares no such table; on PostgreSQL the
    // comments keep the declared spellings, as for every declared table).
    if (db->IsPostgres())
        db->Native(
            "CREATE TABLE t_oddcolumn (fid integer NOT NULL PRIMARY KEY, \"f name\" varchar(10) NULL);\n"
            "COMMENT ON TABLE t_oddcolumn IS 't_OddColumn';\n"
            "COMMENT ON COLUMN t_oddcolumn.fid IS 'FID';\n"
            "COMMENT ON COLUMN t_oddcolumn.\"f name\" IS 'F Name'");
    else
        db->Native("CREATE TABLE t_OddColumn (FID int NOT NULL PRIMARY KEY, \"F Name\" varchar(10) NULL)");
    struct Case {
        const char* table;
        const char* prefix;
        const char* named;
    };
    const Case cases[] = {
        {"t_Scheme where 1=0; drop table t_Item;--", "b.", "table"},
        {"t_Scheme b", "b.", "table"},
        {"", "b.", "table"},
        {"t_Scheme", "b", "prefix"},
        {"t_Scheme", "b.FName,(select 1) x,b.", "prefix"},
        {"t_Scheme", "b..", "prefix"},
        {"t_OddColumn", "b.", "A column of t_OddColumn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " / " + c.prefix);
        for (const bool copy : {false, true}) {
            try {
                if (copy)
                    CopyList(c.table, "FID", c.prefix);
                else
                    AssignList(c.table, "FID", c.prefix);
                ADD_FAILURE() << "accepted";
            } catch (const ComError& e) {
                EXPECT_EQ(e.Number(), 5);
                EXPECT_NE(e.Description().find(c.named), std::string::npos) << e.Description();
            }
        }
    }
    try {
        dozud::GetCopyColumnList(nullptr, "t_Scheme", "FID", "b.");
        ADD_FAILURE() << "accepted Nothing";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), 91);
    }
}

}  // namespace
