/*
 * Checks the suite database made by CreateSuiteDatabase, using the fixture's Native, Rows and
 * Scalar helpers. Most tests run on a fresh database with demo data and assert its contents: FName
 * filled in when a definition is inserted without it, value columns typed by each definition's
 * type code, and the demo company's classes, groups, cards, calendar, users and rights. They also
 * check the type catalogue. Other tests make the schema alone, or call CreateSuiteDatabase
 * directly. These show that it refuses an existing database, leaves no folder after a failure, and
 * removes a stale counters file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "HostFixture.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "host/DatabaseSetup.h"
#include "host/SqliteNumberCounters.h"

namespace {

using DemoDatabaseTest = host_test::SuiteDatabaseTest;
using Table = std::vector<std::vector<std::string>>;

TEST_F(DemoDatabaseTest, NewDefinitionsGetTheirValueColumnNameFromTheDatabase) {
    // Insert as the component does: without FName.
    database_->Native(
        "INSERT INTO T_FaCardItemDefine (FID, FShowName, FType, FSize) VALUES (23, '供货商', 1, 40);"
        "INSERT INTO T_FaDeviceItemDefine (FID, FShowName) VALUES (8, '检修班组');"
        "INSERT INTO T_FaCardItemDefine (FID, FName, FShowName) VALUES (24, 'FAssetNumber', '资产编号');");
    // FName is omitted on two inserts, and the database fills it as "F" followed by the FID: 23
    // gives F23 and 8 gives F8; an FName given explicitly, as for 24, is kept.
    EXPECT_EQ(Scalar("SELECT FName FROM T_FaCardItemDefine WHERE FID = 23"), "F23");
    EXPECT_EQ(Scalar("SELECT FName FROM T_FaDeviceItemDefine WHERE FID = 8"), "F8");
    EXPECT_EQ(Scalar("SELECT FName FROM T_FaCardItemDefine WHERE FID = 24"), "FAssetNumber");
}

// Every definition of the demo has its value column in each of its value tables, declared with
// the type its type code gives.
TEST_F(DemoDatabaseTest, EveryDefinitionHasItsValueColumns) {
    // The column's type as the data-access layer describes it, in the declaration's words.
    const auto declared = [&](const std::string& table, const std::string& column) -> std::string {
        // WHERE 1 = 0 returns no rows but still describes the column, so its type can be read
        // without any data.
        const auto field = database_->Open()
                               ->Execute("SELECT " + column + " FROM " + table + " WHERE 1 = 0")
                               ->Fields()
                               ->Item(automation::Variant(column));
        // Precision, scale and size are rewritten in declaration form so they compare as text with
        // what the type code demands; an unlisted type prints its number so a mismatch stays
        // readable.
        switch (field->Type()) {
            case ado::adNumeric:
                return "DECIMAL(" + std::to_string(field->Precision()) + "," +
                       std::to_string(field->NumericScale()) + ")";
            case ado::adVarChar:
                return "VARCHAR(" + std::to_string(field->DefinedSize()) + ")";
            case ado::adDBTimeStamp:
                return "DATETIME";
            case ado::adBoolean:
                return "BIT";
            case ado::adInteger:
                return "INT";
            default:
                return "type " + std::to_string(field->Type());
        }
    };
    // Maps a row (FName, FType, FSize, FScale) to the declaration its type code demands: code 1
    // with size 40 gives VARCHAR(40), code 0 with size 18 and scale 2 gives DECIMAL(18,2), and any
    // code outside 0 to 3 gives INT.
    const auto expectedType = [](const std::vector<std::string>& row) -> std::string {
        switch (std::stoi(row[1])) {
            case 0:
                return "DECIMAL(" + row[2] + "," + row[3] + ")";
            case 1:
                return "VARCHAR(" + row[2] + ")";
            case 2:
                return "DATETIME";
            case 3:
                return "BIT";
            default:
                return "INT";
        }
    };
    // FID 0 is the one definition the bare schema already holds, as the schema-only test shows,
    // and is left out here; each of the 14 others needs a column in both the card and the balance
    // card value tables.
    const auto cardItems = Rows("SELECT FName, FType, FSize, FScale FROM T_FaCardItemDefine WHERE FID <> 0");
    ASSERT_EQ(cardItems.size(), 14u);
    for (const auto& row : cardItems) {
        EXPECT_EQ(declared("T_FaCardItem", row[0]), expectedType(row)) << row[0];
        EXPECT_EQ(declared("T_FaBalCardItem", row[0]), expectedType(row)) << row[0];
    }
    // All 7 device definitions are checked, each against the single device value table.
    const auto billItems = Rows("SELECT FName, FType, FSize, FScale FROM T_FaDeviceItemDefine");
    ASSERT_EQ(billItems.size(), 7u);
    for (const auto& row : billItems)
        EXPECT_EQ(declared("T_FaDeviceItem", row[0]), expectedType(row)) << row[0];
    // Every card item has its row among the depreciation-formula items.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_FaCardItemDefine d WHERE FID <> 0 AND NOT EXISTS "
                     "(SELECT 1 FROM T_Fadeprformulaitems f WHERE f.FName = d.FShowName AND f.FType = 4)"),
              "0");
}

TEST_F(DemoDatabaseTest, TheDemoCompanyHasWhatTheQueriesNeed) {
    // Classes: several of kind 1, one of another, and "*".
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_ItemClass WHERE FType = 1 AND FNumber <> '*'"), "5");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_ItemClass WHERE FType <> 1"), "1");
    EXPECT_EQ(Scalar("SELECT FItemClassID FROM T_ItemClass WHERE FNumber = '*'"), "0");
    // A three-level tree whose numbers name their parents.
    EXPECT_EQ(Scalar("SELECT MAX(FLevel) FROM T_FaGroup"), "3");
    // (T-SQL through the layer: a pattern of PostgreSQL's own would meet the case-insensitive
    // collation, which LIKE does not take there.)
    EXPECT_EQ(database_
                  ->Value("SELECT COUNT(*) FROM T_FaGroup c WHERE FLevel > 1 AND NOT EXISTS (SELECT 1 FROM "
                          "T_FaGroup p WHERE p.FID = c.FParentID AND c.FNumber LIKE p.FNumber + '.%')")
                  .ToInt32(),
              0);
    // Assignments name existing categories and user items; the system item's assignment is kept.
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM T_FaGroupItem a LEFT JOIN T_FaGroup g ON g.FID = a.FGroupID "
               "LEFT JOIN T_FaCardItemDefine d ON d.FID = a.FFieldID WHERE g.FID IS NULL OR d.FID IS NULL"),
        "0");
    // Cards, balance cards and bills hold values; stored pictures, one of them empty.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_FaCardItem i JOIN t_FACard c ON c.FAlterID = i.FAlterID"), "6");
    // Balance card values join their cards on FBalID rather than FAlterID; each table holds 6
    // values whose parent row exists.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_FaBalCardItem i JOIN t_FABalCard c ON c.FBalID = i.FBalID"),
              "6");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_FaDeviceItem i JOIN t_FADeviceBill b ON b.FAlterID = i.FID"),
              "3");
    // Picture 3 has zero bytes and FFileLength 0, giving the empty-picture case data; the other
    // two hold 73 bytes each with matching lengths.
    EXPECT_EQ(Rows("SELECT FImageID, length(FImage), FFileLength FROM t_FaImage ORDER BY FImageID"),
              (Table{{"1", "73", "73"}, {"2", "73", "73"}, {"3", "0", "0"}}));
    // The calendar: 36 calendar months stored as the data-access layer stores dates.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_PeriodDate"), "36");
    // Dates read back as "YYYY-MM-DD hh:mm:ss" text; period 2 of 2024 ends on the 29th, so the
    // calendar follows the leap year.
    EXPECT_EQ(Rows("SELECT FStartDate, FEndDate FROM T_PeriodDate WHERE FYear = 2024 AND FPeriod = 2"),
              (Table{{"2024-02-01 00:00:00", "2024-02-29 00:00:00"}}));
    // The users: an administrator and a clerk who may read custom items only.
    EXPECT_EQ(Rows("SELECT FUserID, FName, FAdministrator FROM t_User ORDER BY FUserID"),
              (Table{{"1", "admin", "1"}, {"2", "clerk", "0"}}));
    // The clerk's single right has mask 2097152, which is 0x200000, the mask the CardItemInfo
    // methods check in the frame table test.
    EXPECT_EQ(Rows("SELECT FObjectType, FOperation, FAccessMask FROM t_UserRight WHERE FUserID = 2"),
              (Table{{"30", "2", "2097152"}}));
}

// The catalogue answers for every ADO type that a column or parameter can be described with.
TEST_F(DemoDatabaseTest, TheTypeCatalogueCoversTheDescribedTypes) {
    // Each of these 25 type codes must have exactly one row, and the schema-only test expects 25
    // rows in all, so the catalogue holds no other type.
    for (int type : {2,   3,   4,   5,   6,   7,   11,  14,  16,  17,  20,  72, 128,
                     129, 130, 131, 133, 134, 135, 200, 201, 202, 203, 204, 205}) {
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM t_DataTypeInfo WHERE FDataType = " + std::to_string(type)),
                  "1")
            << "type " << type;
    }
    // Sizes and limits that do not apply read back as the text NULL in these rows.
    EXPECT_EQ(Rows("SELECT FTypeName, FActualType, FActualSize, FBindType, FMaxPrecision, FMaxScale FROM "
                   "t_DataTypeInfo WHERE FDataType IN (3, 131, 200) ORDER BY FDataType"),
              (Table{{"int", "3", "4", "3", "NULL", "NULL"},
                     {"numeric", "131", "NULL", "131", "38", "38"},
                     {"varchar", "200", "NULL", "200", "8000", "NULL"}}));
    EXPECT_EQ(Rows("SELECT FProcName FROM t_SupportedProc ORDER BY FProcName"),
              (Table{{"sp_ObjectInUsed"}, {"sp_PeriodFromDate"}}));
}

// With demo false, only catalogue rows and the administrator are made: the definition with FID 0,
// the admin user, no groups, an AutoNumbers value of "0" and the full type catalogue.
TEST_F(DemoDatabaseTest, TheSchemaAloneHasTheCataloguesAndTheAdministratorButNoCompany) {
    // CreateDatabase replaces the fixture's demo database with a fresh scratch database before
    // creating.
    CreateDatabase(false);
    EXPECT_EQ(Rows("SELECT FID, FShowName, FBasic FROM T_FaCardItemDefine"), (Table{{"0", "(无)", "1"}}));
    EXPECT_EQ(Rows("SELECT FName, FAdministrator FROM t_User"), (Table{{"admin", "1"}}));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_FaGroup"), "0");
    EXPECT_EQ(Scalar("SELECT FValue FROM t_SystemProfile WHERE FCategory = 'Base' AND FKey = 'AutoNumbers'"),
              "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM t_DataTypeInfo"), "25");
}

// The returned text names the database but holds no "Password". A second call with demo true must
// throw with "already" in its message, and T_FaGroup stays empty, showing the demo rows were not
// added.
TEST(DatabaseSetupTest, RefusesAnExistingDatabase) {
    testsupport::ScratchDatabase db;
    const auto made = host::CreateSuiteDatabase(db.ConnectString(), false);
    EXPECT_NE(made.find(db.Name()), std::string::npos) << made;
    EXPECT_EQ(made.find("Password"), std::string::npos);
    try {
        host::CreateSuiteDatabase(db.ConnectString(), true);
        FAIL() << "an existing database was created again";
    } catch (const automation::ComError& e) {
        EXPECT_NE(e.Description().find("already"), std::string::npos) << e.Description();
    }
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM T_FaGroup"), "0") << "the demo went in after all";
}

// A path under a missing folder and a PostgreSQL string giving only a host both throw, and the
// missing folder is not left created after the failure.
TEST(DatabaseSetupTest, LeavesNothingBehindAFailure) {
    const auto folder = host_test::NewTestFolder();
    EXPECT_THROW(
        host::CreateSuiteDatabase("Provider=SQLite;Data Source=" + (folder / "no" / "x.db").string(), false),
        automation::ComError);
    EXPECT_FALSE(std::filesystem::exists(folder / "no"));
    EXPECT_THROW(host::CreateSuiteDatabase("Provider=PostgreSQL;Host=db", false), automation::ComError);
    std::filesystem::remove_all(folder);
}

// A file placed where CountersFileOf puts the counters for suite.db is removed when that database
// is created, so the new database does not start with it.
TEST(DatabaseSetupTest, AStaleCountersFileGoesWithTheOldDatabase) {
    const auto folder = host_test::NewTestFolder();
    const auto counters = host::SqliteNumberCounters::CountersFileOf(folder / "suite.db");
    std::ofstream(counters) << "stale";
    host::CreateSuiteDatabase("Provider=SQLite;Data Source=" + (folder / "suite.db").string(), false);
    EXPECT_FALSE(std::filesystem::exists(counters));
    std::filesystem::remove_all(folder);
}

}  // namespace
