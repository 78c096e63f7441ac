// The SQLite rendering gives the server's results where the two databases read the same text
// differently.
#include <gtest/gtest.h>

#include "SuiteSchema.h"
#include "TestDatabase.h"
#include "ado/tsql/SyntaxError.h"

namespace tsql::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// gtest builds a new fixture for each case, so each one gets its own TestDatabase object with the
// suite schema run on it in SetUp. Row values come back with text in single quotes, numbers bare
// and NULL spelt out.
class Semantics : public ::testing::Test {
  protected:
    void SetUp() override { db_.Script(kSuiteSchema); }

    // Takes the names from the result's column descriptions, which are separate from
    // Result::names.
    std::vector<std::string> Names(const TestDatabase::Result& r) {
        std::vector<std::string> names;
        for (const OutputColumn& c : r.columns) names.push_back(c.name);
        return names;
    }

    TestDatabase db_;
};

// ---- UPDATE ... FROM and DELETE target FROM ------------------------------------------------------

TEST_F(Semantics, TreeRepairBatchUsesTheServersUpdateTargets) {
    // FIDs 1 and 4 have no dot, so the first update gives them parent 0. The second drops the last
    // segment: '01.02' finds '01' (FID 1) and '01.02.05' finds '01.02' (FID 2). The last two set
    // detail 0 on 1 and 2, which have children, and 1 on 3 and 4. FID 0 keeps 99 and 5 because it
    // has a dot and every later update requires fid<>0. Inside the updates, t1 is the row being
    // updated.
    db_.Script(
        "INSERT INTO T_FAALTERMODE VALUES (1,'01',5,1,9,0), (2,'01.02',0,2,9,0), (3,'01.02.05',0,3,9,0),"
        "(4,'03',7,1,9,0), (0,'00.01',99,2,5,0)");
    db_.Run(
        "update T_FAALTERMODE set fparentid=0 where CHARINDEX('.',fnumber)<=0\r\n update aa set "
        "aa.fparentid=bb.fid "
        "from T_FAALTERMODE aa,T_FAALTERMODE bb  where aa.fid<>0 and CHARINDEX('.',aa.fnumber)>0 and "
        "substring(aa.fnumber,1,len(aa.fnumber)-CHARINDEX('.',REVERSE(aa.fnumber)))=bb.fnumber\r\nupdate "
        "T_FAALTERMODE set fdetail=0 from T_FAALTERMODE t1\r\nwhere fid<>0 and exists(select * from "
        "T_FAALTERMODE "
        "where fparentid=t1.fid)\r\nupdate T_FAALTERMODE set fdetail=1 from T_FAALTERMODE t1\r\nwhere fid<>0 "
        "and not "
        "exists(select * from T_FAALTERMODE where fparentid=t1.fid)");
    EXPECT_EQ(db_.Rows("SELECT FID, FParentID, FDetail FROM T_FAALTERMODE ORDER BY FID"),
              (Rows{{"0", "99", "5"}, {"1", "0", "0"}, {"2", "1", "0"}, {"3", "2", "1"}, {"4", "0", "1"}}));
}

TEST_F(Semantics, UpdateOfATableNotInFromJoinsIt) {
    db_.Script(
        "INSERT INTO T_FaGroup VALUES (1,'01','old'), (2,'02','keep'); INSERT INTO t_Item VALUES "
        "(1,2,'x','new',1)");
    // T_FaGroup is not in FROM but is joined to it, so only group 1 matches item 1 and just one
    // row changes.
    db_.Run("update T_FaGroup set FName=x.FName from t_Item x where T_FaGroup.FID=x.FItemID");
    EXPECT_EQ(db_.Changes(), 1);
    EXPECT_EQ(db_.Rows("SELECT FName FROM T_FaGroup ORDER BY FID"), (Rows{{"'new'"}, {"'keep'"}}));
}

TEST_F(Semantics, UpdateFromBindsItsParametersInTextOrder) {
    db_.Script(
        "INSERT INTO T_FaGroup VALUES (1,'01','a'), (2,'02','b'); INSERT INTO t_Item VALUES "
        "(1,2,'x','one',1), "
        "(2,2,'y','two',1)");
    // 'new ' binds to the SET parameter and 'Y' to the WHERE one. 'Y' matches 'y' without regard
    // to case, so only group 2 joins item 2 and becomes 'new two'.
    db_.Run(
        "update a set a.FName=? + b.FName from T_FaGroup a join t_Item b on a.FID=b.FItemID where "
        "b.FNumber=?",
        {std::string("new "), std::string("Y")});
    EXPECT_EQ(db_.Rows("SELECT FName FROM T_FaGroup ORDER BY FID"), (Rows{{"'a'"}, {"'new two'"}}));
}

TEST_F(Semantics, UpdateOfAnAmbiguousTargetIsRefused) {
    // The target is refused when its table appears twice in FROM, and when the SET column is
    // qualified by an alias other than the target.
    EXPECT_THROW(db_.Run("update T_FaGroup set FName='x' from T_FaGroup a, T_FaGroup b where a.FID=b.FID"),
                 SyntaxError);
    EXPECT_THROW(db_.Run("update a set b.FName='x' from T_FaGroup a, T_FaGroup b"), SyntaxError);
}

TEST_F(Semantics, DeleteFromTheTableThatTheAliasNames) {
    db_.Script(
        "INSERT INTO T_FaGroup VALUES (1,'02','Machines'), (2,'02.01','Lathes'), (3,'02.01.05','Small'),"
        "(4,'03','Cars'), (5,'020','Other');"
        "INSERT INTO T_FaCardItemDefine (FID, FName, FBasic) VALUES (23,'F23',0), (24,'F24',0), (30,'F30',1);"
        "INSERT INTO T_FaGroupItem (FGroupID, FFieldID) VALUES (1,23), (2,23), (3,23), (4,23), (5,23), "
        "(2,24), (2,30)");
    // Only rows of b, T_FaGroupItem, go. '02.%' matches groups 2 and 3 but not '02' or '020', and
    // FFieldId=23 keeps (2,24). That removes (2,23) and (3,23): two changes, with the other two
    // tables untouched.
    db_.Run(
        "delete b from t_fagroup a,t_fagroupItem b,t_facardItemdefine c where a.fid=b.fgroupid and "
        "b.ffieldid=c.fid "
        "and c.fbasic=0  and a.Fnumber like '02.%' and b.FFieldId=23");
    EXPECT_EQ(db_.Changes(), 2);
    EXPECT_EQ(db_.Rows("SELECT FGroupID, FFieldID FROM T_FaGroupItem ORDER BY FGroupID, FFieldID"),
              (Rows{{"1", "23"}, {"2", "24"}, {"2", "30"}, {"4", "23"}, {"5", "23"}}));
    EXPECT_EQ(db_.Rows("SELECT count(*) FROM T_FaGroup"), (Rows{{"5"}}));
    EXPECT_EQ(db_.Rows("SELECT count(*) FROM T_FaCardItemDefine"), (Rows{{"3"}}));
}

TEST_F(Semantics, DeleteWithoutFromKeyword) {
    db_.Script(
        "INSERT INTO T_Fadeprformulaitems (Fname, Ftype) VALUES ('Supplier',4), ('Supplier',1), ('Other',4)");
    // 'supplier' matches 'Supplier' without regard to case, and only the Ftype 4 row goes.
    db_.Run("Delete t_Fadeprformulaitems where Fname='supplier' And Ftype=4");
    EXPECT_EQ(db_.Rows("SELECT Fname, Ftype FROM T_Fadeprformulaitems ORDER BY Fname, Ftype"),
              (Rows{{"'Other'", "4"}, {"'Supplier'", "1"}}));
}

// ---- Types ---------------------------------------------------------------------------------------

TEST_F(Semantics, IsNullTakesTheTypeOfItsFirstArgument) {
    db_.Script(
        "INSERT INTO T_FaBalCardItem (FBalID, F3, F5, F9) VALUES (1, NULL, NULL, NULL), (2, 7, 'abc', 2.5)");
    // F3 is int, so '' becomes 0. F5 stays varchar(40) with ''. F9 is decimal(18,4), so '1.5'
    // becomes 1.5. After convert to varchar(2), both 'abc' and the replacement 'xyz' are cut to
    // two characters.
    auto r = db_.Query(
        "select F3_ID=isnull(I.F3,''),F5_FName=isnull(I.F5,''),F9_X=isnull(I.F9,'1.5'),"
        "F5_Short=isnull(convert(varchar(2),I.F5),'xyz'), I.FBalID from t_FABalCardItem I order by I.FBalID");
    EXPECT_EQ(r.rows, (Rows{{"0", "''", "1.5", "'xy'", "1"}, {"7", "'abc'", "2.5", "'ab'", "2"}}));
    ASSERT_EQ(r.columns.size(), 5u);
    EXPECT_EQ(r.columns[0].type->ToString(), "int");
    EXPECT_EQ(r.columns[1].type->ToString(), "varchar(40)");
    EXPECT_EQ(r.columns[2].type->ToString(), "decimal(18,4)");
    EXPECT_EQ(r.columns[3].type->ToString(), "varchar(2)");
    // 'abc' cannot become an int, so the batch is refused.
    EXPECT_THROW(db_.Run("select isnull(F3,'abc') from t_FABalCardItem"), SyntaxError);
}

TEST_F(Semantics, PlusConcatenatesTextsAndAddsNumbers) {
    db_.Script("INSERT INTO T_FaGroup VALUES (1,'02','Machines')");
    // Text + text concatenates and number + number adds; a text parameter meeting FName
    // concatenates, and the integer parameter 1 plus FID 1 gives 2.
    auto r = db_.Query(
        "select FNumber + '.' + FName as x, FID + 1 as y, ? + FName as z, ? + FID as w from T_FaGroup",
        {std::string("x"), 1LL});
    EXPECT_EQ(r.rows, (Rows{{"'02.Machines'", "2", "'xMachines'", "2"}}));
    EXPECT_EQ(r.columns[0].type->ToString(), "varchar(161)");  // 80 + 1 + 80 characters
}

TEST_F(Semantics, DivisionFollowsTheOperandTypes) {
    db_.Script(
        "INSERT INTO t_FABalPurchase VALUES (1, 1, 10, 0);"
        "INSERT INTO T_FABalance (FBalID, FAssetID, FYear, FPeriod, FNumP, FNumAlter) VALUES (1, 5, 2024, 2, "
        "3, 1)");
    // Only FYear 2024 and FPeriod 2 pass the filter, since 2024*12+2 = 24290. The sum (10+0) times
    // (3+1) over 3 gives 13.33.
    const char* purchase =
        "Select round((isnull(a.FPurAmountP,0)+isnull(a.FPurAmount,0))*(b.FNumP+b.FnumAlter )/(case when "
        "b.FNumP<>0 then b.FNump else b.FNumAlter end),2) as FASum From t_FABalPurchase a , t_FABalance b "
        "Where "
        "a.FBalID=b.FBalID and B.FAssetID=5 And b.FYear*12+b.FPeriod =24290 And a.FType=1";
    // The amounts are decimals (stored by SQLite as the integers 10, 3 and 1): 40/3, not 13.
    EXPECT_EQ(db_.Query(purchase).rows, (Rows{{"13.33"}}));
    // 7/2 stays integer 3 and 7.0/2 gives 3.5. 2024/12 truncates to 168 and 2024 % 12 is 8. The
    // decimal FNumP % 2 stays decimal as 1.0.
    EXPECT_EQ(db_.Query("select 7/2 as a, 7.0/2 as b, FYear/12 as c, FYear % 12 as d, FNumP % 2 as e "
                        "from T_FABalance")
                  .rows,
              (Rows{{"3", "3.5", "168", "8", "1.0"}}));
    // round with -2 gives 2000, and 3/7 on a decimal keeps its fraction: 0.4286 rounds to 0.429.
    EXPECT_EQ(db_.Query("select round(FYear, -2) as a, round(FNumP / 7, 3) as b from T_FABalance").rows,
              (Rows{{"2000", "0.429"}}));
    // With both counts 0 the CASE yields 0 as divisor, which raises a runtime error mentioning
    // Divide by zero.
    db_.Script("UPDATE T_FABalance SET FNumP = 0, FNumAlter = 0");
    try {
        db_.Run(purchase);
        FAIL() << "no division error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Divide by zero"), std::string::npos) << e.what();
    }
}

TEST_F(Semantics, TextMeetingANumberIsConvertedToTheNumber) {
    db_.Script("INSERT INTO t_SystemProfile VALUES ('GL','PeriodCount','012')");
    // The stored text '012' is read as the number 12 and so matches.
    EXPECT_EQ(db_.Query("select FKey from t_SystemProfile where FValue = 12").rows,
              (Rows{{"'PeriodCount'"}}));
    db_.Script("INSERT INTO T_FaCardItemDefine (FID, FFull) VALUES (23, 1)");
    // '' stored into FFull reads back as 0, and '23' compared with FId is read as 23.
    db_.Run("Update T_FacardItemDefine set FFull='' Where  FId = '23'");
    // The texts '5' and ' 1 ' are stored as the numbers 5 and 1, surrounding spaces and all.
    db_.Run("insert into t_Account(FAccountID, FDetail) values('5', ' 1 ')");
    EXPECT_EQ(db_.Rows("SELECT FFull FROM T_FaCardItemDefine"), (Rows{{"0"}}));
    EXPECT_EQ(db_.Rows("SELECT FAccountID, FDetail FROM t_Account"), (Rows{{"5", "1"}}));
    // 'five' has no numeric reading, so the insert is refused.
    EXPECT_THROW(db_.Run("insert into t_Account(FAccountID) values('five')"), SyntaxError);
}

TEST_F(Semantics, DateTextsMeetDateColumnsInTheStoredForm) {
    db_.Script(
        "INSERT INTO T_PeriodDate VALUES (2024, 3, '2024-03-01 00:00:00', '2024-03-31 00:00:00'),"
        "(2024, 4, '2024-04-01 00:00:00', '2024-04-30 00:00:00');"
        "INSERT INTO t_FAAlter VALUES (1, 5, '2024-03-31 00:00:00', 2024, 3)");
    // '2024/3/31' is read in the stored form '2024-03-31 00:00:00', which falls inside period 3.
    EXPECT_EQ(db_.Query("select FPeriod,FYear from T_PeriodDate where '2024/3/31'>=FStartDate and "
                        "'2024/3/31'<=FEndDate")
                  .rows,
              (Rows{{"3", "2024"}}));
    // A date without a time matches the stored value at midnight.
    EXPECT_EQ(db_.Query("Select Fyear,FPeriod from t_Faalter where Fassetid=5 And Fdate='2024-03-31'").rows,
              (Rows{{"2024", "3"}}));
    // Both parameter forms are read as 15 April 2024, which falls inside period 4.
    EXPECT_EQ(db_.Query("select FPeriod from T_PeriodDate where FStartDate <= ? and ? <= FEndDate",
                        {std::string("2024-04-15T10:00:00"), std::string("4/15/2024")})
                  .rows,
              (Rows{{"4"}}));
    // '2024/5/1' and the parameter 'May 31, 2024' are both stored as 'yyyy-mm-dd 00:00:00'.
    db_.Run("insert into T_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) values (2024, 5, '2024/5/1', ?)",
            {std::string("May 31, 2024")});
    EXPECT_EQ(db_.Rows("SELECT FStartDate, FEndDate FROM T_PeriodDate WHERE FPeriod = 5"),
              (Rows{{"'2024-05-01 00:00:00'", "'2024-05-31 00:00:00'"}}));
    // Month 13, day 45 is no date, so the query is refused.
    EXPECT_THROW(db_.Run("select * from T_PeriodDate where FStartDate = '2024-13-45'"), SyntaxError);
}

// ---- Text without regard to case -------------------------------------------------------------------

TEST_F(Semantics, TextComparesWithoutRegardToCase) {
    // Equality with a literal or a parameter, IN, LIKE and a bracket range all ignore case
    // (s[t-v]p% matches Sup through u). Ordering gives A, b, C rather than A, C, b, and max
    // returns C over b.
    db_.Script(
        "INSERT INTO T_FaCardItemDefine (FID, FShowName) VALUES (1, 'Supplier'), (2, 'b'), (3, 'A'), (4, "
        "'C')");
    EXPECT_EQ(db_.Query("select Count(*) from T_FACardItemDefine where FShowName = 'SUPPLIER'").rows,
              (Rows{{"1"}}));
    EXPECT_EQ(
        db_.Query("select Count(*) from T_FACardItemDefine where FShowName = ?", {std::string("supplier")})
            .rows,
        (Rows{{"1"}}));
    EXPECT_EQ(db_.Query("select Count(*) from T_FACardItemDefine where FShowName in ('SUPPLIER', 'c')").rows,
              (Rows{{"2"}}));
    EXPECT_EQ(db_.Query("select Count(*) from T_FACardItemDefine where FShowName like 'sup%'").rows,
              (Rows{{"1"}}));
    EXPECT_EQ(db_.Query("select Count(*) from T_FACardItemDefine where FShowName like 's[t-v]p%'").rows,
              (Rows{{"1"}}));
    EXPECT_EQ(db_.Query("select FShowName from T_FACardItemDefine where FID > 1 order by FShowName").rows,
              (Rows{{"'A'"}, {"'b'"}, {"'C'"}}));
    EXPECT_EQ(db_.Query("select max(FShowName) as m from T_FACardItemDefine where FID > 1").rows,
              (Rows{{"'C'"}}));
}

// ---- Names of result columns -----------------------------------------------------------------------

TEST_F(Semantics, ResultColumnsCarryTheServersNames) {
    // Names come from the query text where it gives one: FId as written rather than FID, fname
    // without its brackets, fnumber without its qualifier. Unnamed expressions get an empty name.
    // c.* expands to every column of T_FaCardItemDefine in declared order, followed by ItemName.
    // Each query must also return rows, so the inserts are built to match all six.
    db_.Script(
        "INSERT INTO T_FaCardItemDefine (FID, FName, FShowName, FFull, FBasic, FItemClassID) VALUES "
        "(1,'F1','A',0,1,2),"
        "(23,'F23','Supplier',0,0,2);"
        "INSERT INTO T_ItemClass VALUES (2,'02','Dept','部门',1);"
        "INSERT INTO T_FaGroup VALUES (7,'01','Machines');"
        "INSERT INTO T_FaGroupItem (FGroupID, FFieldID) VALUES (7,23)");
    struct NameCase {
        const char* text;
        std::vector<std::string> names;
    };
    const std::vector<NameCase> cases{
        {"SELECT FId, FName,FFull,FShowName as FShowName  FROM T_FaCardItemDefine WHERE FId <> 0 and "
         "Fbasic=1  "
         "ORDER BY FID",
         {"FId", "FName", "FFull", "FShowName"}},
        {"select * from T_FaGroup", {"FID", "FNumber", "FName"}},
        {"select [fname], t.fnumber from T_FaGroup t", {"fname", "fnumber"}},
        {"Select Fnumber From T_FaGroup where Fid=7", {"Fnumber"}},
        {"select count(*), count(*) RecordCount, max(FID) + 1 from T_FaGroup", {"", "RecordCount", ""}},
        {"select distinct c.* ,ItemName=i.FName from t_fagroup a,t_fagroupItem b,t_facardItemdefine "
         "c,t_ItemClass i "
         " where a.fid=b.fgroupid and b.ffieldid=c.fid and c.fbasic=0 and c.fitemclassid=i.fitemclassid and "
         "(a.fnumber ='01')",
         {"FID", "FName", "FShowName", "FShowName_Cht", "FShowName_En", "FType", "FSize", "FScale", "FBasic",
          "FGather", "FMulti", "FItemClassID", "FFull", "ItemName"}},
    };
    for (const NameCase& c : cases) {
        auto r = db_.Query(c.text);
        EXPECT_EQ(Names(r), c.names) << c.text;
        EXPECT_EQ(r.names.size(), c.names.size()) << c.text;
        // Result::names is compared only where an expected name is given, so unnamed columns may
        // carry any name there.
        for (std::size_t i = 0; i < c.names.size() && i < r.names.size(); ++i) {
            if (!c.names[i].empty()) {
                EXPECT_EQ(r.names[i], c.names[i]) << c.text;
            }
        }
        EXPECT_FALSE(r.rows.empty()) << c.text;
    }
}

TEST_F(Semantics, DetailItemsJoinLeftThenCross) {
    db_.Script(
        "INSERT INTO t_ItemDetailV VALUES (5, 2, 15), (5, 3, 99);"
        "INSERT INTO t_Item VALUES (15, 2, '01', 'Sales', 1);"
        "INSERT INTO T_ItemClass VALUES (2,'02','Dept','部门',1), (3,'03','Area','地区',1)");
    // Detail row (5,2,15) finds item 15. Row (5,3,99) finds none, so the left join gives NULL and
    // ISNULL turns number and name into ''. Each detail row is then crossed with its item class,
    // ordered 2 then 3.
    auto r = db_.Query(
        "Select i.FItemID,ISNULL(i.FNumber,'') as FItemNumber,ISNULL(i.FName,'') as "
        "FItemName,ic.FItemClassID,"
        "ic.FNumber as FItemClassNumber,ic.FName_CHT as FItemClassName From t_ItemDetailV vd Left Outer join "
        "t_Item "
        "i ON vd.FItemID = i.FItemID,t_ItemClass ic Where  vd.FDetailID = 5 And vd.FItemClassID = "
        "ic.FItemClassID  "
        " Order By vd.FItemClassID");
    EXPECT_EQ(Names(r), (std::vector<std::string>{"FItemID", "FItemNumber", "FItemName", "FItemClassID",
                                                  "FItemClassNumber", "FItemClassName"}));
    EXPECT_EQ(r.rows, (Rows{{"15", "'01'", "'Sales'", "2", "'02'", "'部门'"},
                            {"NULL", "''", "''", "3", "'03'", "'地区'"}}));
}

// ---- Batches ---------------------------------------------------------------------------------------

TEST_F(Semantics, ServerSideInsertBindsTheBranchParameters) {
    const char* batch =
        "if exists (select * from T_FaGroupItem where FGroupID=? AND FFieldID=?) raiserror('ObjectExists', "
        "16, 1) "
        "else begin insert into T_FaGroupItem(FGroupID,FFieldID) values (?,?) select @@IDENTITY  end";
    // The first run inserts, and only the select @@IDENTITY produces a result, giving identity 1.
    // The same keys again hit raiserror, which is thrown as Raised. New keys give identity 2.
    auto first = db_.Run(batch, {7LL, 23LL, 7LL, 23LL});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].rows, (Rows{{"1"}}));
    EXPECT_THROW(db_.Run(batch, {7LL, 23LL, 7LL, 23LL}), Raised);
    EXPECT_EQ(db_.Run(batch, {7LL, 24LL, 7LL, 24LL})[0].rows, (Rows{{"2"}}));
    EXPECT_EQ(db_.Rows("SELECT FID, FGroupID, FFieldID FROM T_FaGroupItem ORDER BY FID"),
              (Rows{{"1", "7", "23"}, {"2", "7", "24"}}));
}

TEST_F(Semantics, InsertWithoutColumnListLeavesTheIdentityOut) {
    // The six values fill the columns after the first, and the first reads NULL.
    db_.Run("Insert into T_Fadeprformulaitems Values('Supplier','','字符',4,'Supplier','Supplier')");
    EXPECT_EQ(db_.Rows("SELECT * FROM T_Fadeprformulaitems"),
              (Rows{{"NULL", "'Supplier'", "''", "'字符'", "4", "'Supplier'", "'Supplier'"}}));
}

TEST_F(Semantics, BackupTablesKeepDeclaredTypesAndAreMadeOnce) {
    db_.Script(
        "INSERT INTO T_FABalance (FBalID, FAssetID, FYear, FPeriod, FDate, FNumP, FNumAlter) VALUES "
        "(1, 5, 2024, 3, '2024-03-31 00:00:00', 2, 0), (2, 5, 2024, 4, '2024-04-30 00:00:00', 3, 0)");
    const char* exists =
        "SELECT count(*) RecordCount FROM SYSOBJECTS WHERE ID = OBJECT_ID('t_fabalanceBackUp') AND xtype = "
        "'U'";
    // The count is 0 before the SELECT INTO and 1 after, because SYSOBJECTS is read from the
    // database's own tables.
    EXPECT_EQ(db_.Query(exists).rows, (Rows{{"0"}}));
    db_.Run("select * into t_fabalanceBackUp from t_fabalance where 1=2");
    EXPECT_EQ(db_.Query(exists).rows, (Rows{{"1"}}));
    // (SQLite reports the declared type int as INT.)
    EXPECT_EQ(db_.Rows("SELECT name, type, \"notnull\" FROM pragma_table_info('t_fabalanceBackUp')"),
              (Rows{{"'FBalID'", "'INT'", "1"},
                    {"'FAssetID'", "'INT'", "0"},
                    {"'FYear'", "'INT'", "0"},
                    {"'FPeriod'", "'INT'", "0"},
                    {"'FDate'", "'datetime'", "0"},
                    {"'FNumP'", "'decimal(18,4)'", "0"},
                    {"'FNumAlter'", "'decimal(18,4)'", "0"}}));
    // Each IF guards the single SELECT INTO after it, so a second run of the batch finds all three
    // tables and creates nothing.
    const char* batch =
        " IF not EXISTS ( SELECT 1 FROM SYSOBJECTS WHERE ID = OBJECT_ID('t_faalterBackUp') AND xtype = 'U') "
        "\r\n"
        " select * into t_faalterBackUp from t_faalter where 1=2 \r\n"
        " IF not EXISTS ( SELECT 1 FROM SYSOBJECTS WHERE ID = OBJECT_ID('t_fabalcardBackUp') AND xtype = "
        "'U') \r\n"
        " select * into t_fabalcardBackUp from t_fabalcard where 1=2 \r\n"
        " IF not EXISTS ( SELECT 1 FROM SYSOBJECTS WHERE ID = OBJECT_ID('t_FACardBackUp') AND xtype = 'U') "
        "\r\n"
        " select * into t_FACardBackUp from t_FACard where 1=2 \r\n";
    db_.Run(batch);
    EXPECT_NO_THROW(db_.Run(batch));
    EXPECT_EQ(db_.Rows("SELECT type FROM pragma_table_info('t_faalterBackUp') WHERE name = 'FDate'"),
              (Rows{{"'datetime'"}}));
    // The LIKE pattern matches the mixed-case names without regard to case.
    EXPECT_EQ(
        db_.Query("select name, xtype from sysobjects where name like 't_fa%backup' order by name").rows,
        (Rows{{"'t_faalterBackUp'", "'U'"},
              {"'t_fabalanceBackUp'", "'U'"},
              {"'t_fabalcardBackUp'", "'U'"},
              {"'t_FACardBackUp'", "'U'"}}));
    // The report reads the backup rows and the live rows that the backup lacks.
    db_.Script(
        "INSERT INTO t_fabalanceBackUp (FBalID, FAssetID, FYear, FPeriod, FNumP) VALUES (1, 5, 2023, 12, 7)");
    // Backup row 1 has FNumP 7. Live row 1 is left out by NOT IN, and live row 2 comes through
    // with 3.
    auto r = db_.Query(
        "select a.FBalID, a.FNumP from  (select * from t_fabalanceBackUp \r\n Union \r\n select * from "
        "t_fabalance "
        "where FBalID not in (select FBalID from t_fabalancebackup) ) \r\n a order by a.FBalID");
    EXPECT_EQ(r.rows, (Rows{{"1", "7"}, {"2", "3"}}));
}

}  // namespace
}  // namespace tsql::test
