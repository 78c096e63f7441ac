/*
 * Builds, once per process, the list of statement shapes that the backend tests run. Each Shape
 * holds a readable name, the statement text and the values bound to its `?` marks. Corpus() keeps
 * the list in a function-local static and returns a const reference, so every caller sees the same
 * entries in the same order. PrintTo is found by GoogleTest through argument-dependent lookup in
 * this namespace, and prints a Shape parameter as its name. The texts keep SQL Server forms
 * exactly as given, so each backend must accept them: `alias=expr` column names, `delete b from`,
 * `@@IDENTITY`, `isnull`, `raiserror` and `\r\n` between batched statements.
 */
#pragma once
// Every statement shape that the component sends, with the component's exact spacing and case,
// and the values of its `?` marks: run on each backend against the tables of SuiteSchema.h.
#include <ostream>
#include <string>
#include <vector>

#include "TestDatabase.h"

namespace tsql::test {

using V = TestDatabase::Value;

// One statement shape: the label a test listing shows, the exact text the backend receives, and
// the values for its `?` marks.
struct Shape {
    // A string literal in every entry, so the pointer stays valid for the whole run without Shape
    // owning any storage.
    const char* name;
    // Kept byte for byte: doubled and trailing spaces, `\r\n` before and between batched
    // statements, and quotes doubled inside literals as in 'O''Neil'. One table also appears under
    // several casings, such as T_FaCardItemDefine, T_FACardItemDefine and t_facarditemdefine, so
    // each backend's translation is tried on exactly those forms. Shapes such as "columns only"
    // and "type probe" use a false condition (1<>1, 1=2), so they return columns with no rows.
    std::string text;
    // One value per `?` mark, in the order the marks appear, even where two marks stand for the
    // same thing. For example, "server-side insert" has four marks, FGroupID and FFieldID in the
    // existence test and again in the insert, so its values are 7, 23, 7, 23. Shapes without marks
    // leave the list empty. Integers are written as long long (1LL, 12LL) and texts as strings.
    std::vector<V> values;
};

// Test listings name a shape by its name.
inline void PrintTo(const Shape& shape, std::ostream* os) {
    *os << shape.name;
}

// The function-local static is built on the first call, and C++ guarantees a single initialisation
// even when threads race. It lives until the program ends, so test files that use it from their
// own static setup get a fully built list whatever order they are initialised in.
inline const std::vector<Shape>& Corpus() {
    // Values line up with the marks by position. In "remove from sub-categories", 02.% is matched
    // with ! as the escape character, then the first 3 characters of FNumber are compared with
    // 02., and 3 is the length of 02.. In the device variant, 05!_01.% escapes the underscore so
    // it matches only a literal _, and 6 is the length of 05_01.. In "purchase amount",
    // FYear*12+FPeriod = 24291 selects year 2024, period 3, since 2024*12+3 = 24291, the same
    // period that "balance date" reads.
    static const std::vector<Shape> corpus{
        // Connections and catalogues
        {"isolation read uncommitted", "SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED", {}},
        {"isolation read committed", "SET TRANSACTION ISOLATION LEVEL READ COMMITTED", {}},
        {"type catalogue", "select * from t_DataTypeInfo", {}},
        {"type catalogue row", "select * from t_DataTypeInfo\r\n Where FDataType=72", {}},
        {"supported procedures", "SELECT FProcName FROM t_SupportedProc", {}},
        // Command builder
        {"builder insert",
         "INSERT INTO T_FaCardItemDefine (FID,FShowName,FType) VALUES (1,?,?)",
         {"Supplier", 1LL}},
        {"builder update", "UPDATE T_FaCardItemDefine SET FShowName=?,FType=? ", {"Supplier", 1LL}},
        {"builder update filtered",
         "UPDATE T_FaCardItemDefine SET FShowName=?,FType=?  WHERE FID=? and FBasic=0",
         {"Supplier", 1LL, 12LL}},
        {"builder delete", "DELETE FROM T_FaCardItemDefine", {}},
        {"builder delete filtered", "DELETE FROM T_FaCardItemDefine WHERE FID=?", {12LL}},
        {"builder uniqueness",
         "SELECT FID FROM T_FaCardItemDefine WHERE FShowName=? AND FType=?",
         {"Supplier", 1LL}},
        {"builder numbered insert",
         "INSERT INTO T_FaCardItemDefine (FID,FShowName,FType) VALUES (-5,?,?)",
         {"Supplier", 1LL}},
        {"builder key read",
         "SELECT FShowName,FType,FSize,FScale,FBasic,FGather,FMulti FROM T_FaCardItemDefine WHERE FID=12",
         {}},
        {"builder other key",
         "SELECT FID FROM T_FaCardItemDefine WHERE FShowName=? AND FType=? AND FID<>12",
         {"Supplier", 1LL}},
        {"builder update by key", "UPDATE T_FaCardItemDefine SET FShowName=? WHERE FID=12", {"Vendor"}},
        {"builder delete by key", "DELETE FROM T_FaCardItemDefine WHERE FID=12", {}},
        {"server-side insert",
         "if exists (select * from T_FaGroupItem where FGroupID=? AND FFieldID=?) raiserror('ObjectExists', "
         "16, 1) "
         "else begin insert into T_FaGroupItem(FGroupID,FFieldID) values (?,?) select @@IDENTITY  end",
         {7LL, 23LL, 7LL, 23LL}},
        // Item definition lists
        {"system list brief",
         "SELECT FId, FName,FFull,FShowName as FShowName  FROM T_FaCardItemDefine WHERE FId <> 0 and "
         "Fbasic=1  "
         "ORDER BY FID",
         {}},
        {"system list full",
         "SELECT  FID,FName,FType,FSize,FScale,FBasic,FGather,FMulti,FFull,FItemClassID,FShowName_CHT as "
         "FShowName  "
         "FROM T_FaCardItemDefine WHERE FId <> 0 and Fbasic=1  ORDER BY FName desc",
         {}},
        {"define item list",
         "SELECT c.FId, c.FName,c.FFull,c.FShowName_En as FShowName ,ItemName=i.FName_CHT FROM "
         "T_FaCardItemDefine c "
         "left join T_ItemClass i on c.FItemClassID=i.FItemClassID WHERE FId <> 0 and Fbasic= 0 ORDER BY FID",
         {}},
        {"device define list brief",
         "SELECT c.FId, c.FName,c.FshowName,c.FFull,ItemName=i.FName FROM t_FADeviceItemDefine c left join "
         "T_ItemClass i on c.FItemClassID=i.FItemClassID WHERE FId <> 0 and Fbasic= 1 ORDER BY FID",
         {}},
        {"device define list full",
         "SELECT  c.*,ItemName=i.FName FROM t_FADeviceItemDefine c left join T_ItemClass i on "
         "c.FItemClassID=i.FItemClassID WHERE FId <> 0 and Fbasic= 0 ORDER BY FName desc, FID",
         {}},
        // Item details and category items
        {"device detail", "select * from T_FaDeviceItemDefine where FId = 17", {}},
        {"card detail",
         "select FID,FName,FType,FSize,FScale,FBasic,FGather,FMulti,FFull,FItemClassID,FShowName as "
         "FShowName  from "
         "T_FaCardItemDefine where FId = 17",
         {}},
        {"category by number", "select * from T_FaGroup where FNumber = ?", {"01.02"}},
        {"category number", "Select Fnumber From T_FaGroup where Fid=7", {}},
        {"category items",
         "select distinct c.* ,ItemName=i.FName from t_fagroup a,t_fagroupItem b,t_facardItemdefine "
         "c,t_ItemClass i "
         " where a.fid=b.fgroupid and b.ffieldid=c.fid and c.fbasic=0 and c.fitemclassid=i.fitemclassid and "
         "(a.fnumber ='01.02' or a.fnumber ='01')",
         {}},
        {"device category items filtered",
         "select distinct c.* ,ItemName=i.FName from t_fagroup a,t_faDevicegroupItem b,t_faDeviceItemdefine "
         "c,"
         "t_ItemClass i  where a.fid=b.fgroupid and b.ffieldid=c.fid and c.fbasic=0 and "
         "c.fitemclassid=i.fitemclassid and (a.fnumber ='01.02.003' or a.fnumber ='01.02' or a.fnumber "
         "='01') and "
         "b.FFieldId=23 and (c.FName like 'F%' or i.FNumber=?)",
         {"01"}},
        // Item classes and stored files
        {"item class",
         "select FItemClassID,FNumber,FName_CHT as FName from t_itemclass where fnumber<>'*' and  FType=1 "
         "and "
         "FItemClassID=3 order by FItemClassID",
         {}},
        {"item classes",
         "select FItemClassID,FNumber,FName as FName from t_itemclass where fnumber<>'*' and FType=1 order "
         "by "
         "FItemClassID",
         {}},
        {"file content",
         "SELECT datalength(FImage) as FDataSize, FImage FROM t_FaImage WHERE FImageID = 42",
         {}},
        // Item creation
        {"name count", "select Count(*) from T_FACardItemDefine where FShowName = 'Supplier'", {}},
        {"device name count", "select Count(*) from T_FADeviceItemDefine  where FShowName = 'Supplier'", {}},
        {"add text column", "Alter Table T_FaCardItem Add F24 Varchar(40)", {}},
        {"add number column", "Alter Table T_FaBalCardItem Add F24 Decimal(18,2)", {}},
        {"add date column", "Alter Table T_FaDeviceItem Add F24 Datetime", {}},
        {"add logical column", "Alter Table T_FaCardItem Add F24 Bit", {}},
        {"add item column", "Alter Table T_FaCardItem Add F24 Int", {}},
        {"formula row",
         "Insert into T_Fadeprformulaitems Values('Supplier','','字符',4,'Supplier','Supplier')",
         {}},
        // Item update
        {"usage count", "select count(*) From t_FACardItem where (not F23 Is Null) ", {}},
        {"in-use save", "Update T_FacardItemDefine set FFull=1 Where  FId = 23", {}},
        {"definition read", "select * from T_FACardItemDefine where FId = 23", {}},
        {"formula rename",
         "Update T_Fadeprformulaitems set Fname='Vendor',FDatatype='字符' Where Fname='Supplier' And Ftype=4",
         {}},
        {"device usage count", "select count(*) From t_FADeviceItem where (not F23 Is Null) ", {}},
        {"device in-use save", "Update T_FaDeviceItemDefine set FFull=1 Where  FId = 23", {}},
        {"device definition read", "select * from  T_FADeviceItemDefine  where FId = 23", {}},
        // Category membership
        {"assign", "Insert into T_FaGroupItem(FgroupId,FFieldId) values(7,23)", {}},
        // The number's beginning is compared as bytes (the component binds a byte array; the
        // corpus binds its text, which only has to translate and run).
        {"remove from sub-categories",
         "delete b from t_fagroup a,t_fagroupItem b,t_facardItemdefine c where a.fid=b.fgroupid and "
         "b.ffieldid=c.fid and c.fbasic=0  and a.Fnumber like ? escape '!' and convert(varbinary(max), "
         "substring(a.Fnumber, 1, ?)) = ? and b.FFieldId=23",
         {"02.%", 3LL, "02."}},
        {"device remove from sub-categories",
         "delete b from t_fagroup a,t_faDevicegroupItem b,t_faDeviceItemdefine c where a.fid=b.fgroupid and "
         "b.ffieldid=c.fid and c.fbasic=0  and a.Fnumber like ? escape '!' and convert(varbinary(max), "
         "substring(a.Fnumber, 1, ?)) = ? and b.FFieldId=23",
         {"05!_01.%", 6LL, "05_01."}},
        {"assign batch",
         "\r\nInsert into T_FaGroupItem(FgroupId,FFieldId) values(9,23)\r\nInsert into "
         "T_FaGroupItem(FgroupId,FFieldId) values(12,23)",
         {}},
        {"largest assignment", "select Max(Fid) from T_FaGroupItem", {}},
        {"value column name", "select fname from t_facarditemdefine where FID=23", {}},
        {"card usage in category",
         "select i.FAlterID from t_facarditem i \r\njoin t_facard c on i.falterid=c.falterid \r\njoin "
         "t_fagroup g on "
         "c.fgroupid=g.fid \r\nwhere g.fname='Machines' and not i.F23 is null",
         {}},
        {"balance card usage in category",
         "select i.FBalID from t_fabalcarditem i \r\njoin t_fabalcard c on i.fbalid=c.fbalid \r\njoin "
         "t_fagroup g on "
         "c.fgroupid=g.fid \r\nwhere g.fname='Machines' and not i.F23 is null",
         {}},
        {"device value column name", "select fname from t_faDeviceitemdefine where FID=23", {}},
        {"bill usage",
         "select i.FID from t_faDeviceitem i \r\njoin t_FADeviceBill c on i.fid=c.falterid \r\nwhere  not "
         "i.F23 is null",
         {}},
        {"unassign", "delete from T_FaGroupItem where FGroupID = 7 and FFieldid=23", {}},
        {"unassign batch",
         "\r\ndelete from T_FaGroupItem where FGroupID = 9 and FFieldid=23\r\ndelete from T_FaGroupItem "
         "where FGroupID "
         "= 12 and FFieldid=23",
         {}},
        {"device assign", "Insert into T_FaDeviceGroupItem(FgroupId,FFieldId) values(7,23)", {}},
        {"device largest assignment", "select Max(Fid) from T_FaDeviceGroupItem", {}},
        {"device unassign", "delete from T_FaDeviceGroupItem where FGroupID = 7 and FFieldid=23", {}},
        // Item deletion
        {"assignment count", "select count(*) from t_fagroupItem where FFieldId=23", {}},
        {"card value count", "select count(*) From T_FacardItem where not F23 Is Null", {}},
        {"balance value count", "Select count(*) From T_FaBalcardItem where not F23 is Null", {}},
        {"drop column", "Alter Table T_FaCardItem Drop Column F23", {}},
        {"display name", "Select Fshowname from T_FaCardItemDefine where Fid=23", {}},
        {"delete definition", "delete from T_FaCardItemDefine where FID = 23", {}},
        {"delete formula row", "Delete t_Fadeprformulaitems where Fname='Supplier' And Ftype=4", {}},
        {"device drop column", "Alter Table t_FADeviceItem Drop Column F23", {}},
        {"device display name", "Select Fshowname from t_FADeviceItemDefine where Fid=23", {}},
        {"device delete definition", "delete from t_FADeviceItemDefine where FID = 23", {}},
        // Custom-item column projection
        {"user items", "select * from t_facarditemdefine where  fbasic=0 order by fname", {}},
        {"device user items", "select * from t_faDeviceitemdefine where fbasic=0 order by fname", {}},
        {"type probe", "select F9 from t_FABalCardItem where 1=2 ", {}},
        {"linked items",
         "select * from t_facarditemdefine where fbasic=0 and FItemClassID >0 order by fname",
         {}},
        {"report with item fields",
         "select F3_ID=isnull(I.F3,''),F3_FName=isnull(F3.FName,''),F3_FNumber=isnull(F3.FNumber,''),\r\n"
         "F7_ID=F7.FImageID,F7.FImageName F7_FName,F7_FNumber=F7.FImageName,F7_FData=F7.FImage,"
         "F5_FName=I.F5,\r\nF9_FName=convert(numeric(18,2),I.F9),\r\nI.FBalID from t_FABalCardItem I "
         " Left Join t_Item F3 on I.F3=F3.FItemID and F3.FItemClassID=2\r\n Left Join t_FaImage F7 on "
         "I.F7=F7.FImageID \r\n",
         {}},
        {"report with item levels",
         "select X.FBalID,F3_FNameLvl=isnull(max(F3.FLevel),1),\r\nX.F3_ID from (select "
         "F3_ID=isnull(I.F3,''),I.FBalID from t_FABalCardItem I) X  Left Join t_Item F3 on "
         "X.F3_ID=F3.FItemID\r\n "
         "group by X.FBalID,X.F3_ID",
         {}},
        // Filter condition texts and sort terms
        {"filter conditions",
         "select * from T_FaGroup c where (c.FName ='O''Neil') And (c.FID =5) Or c.FName  like '%Mach%' And "
         "Not "
         "c.FName  Not like '%x%' Or (c.FName Is Null or c.FName='') And ( Not (c.FNumber Is Null or "
         "c.FNumber=''))"
         " order by  FNumber Desc, FName Asc",
         {}},
        // Item detail combinations
        {"detail lookup",
         "Select FDetailID From t_ItemDetail Where FDetailCount = 2 And F2=15 And F3=40",
         {}},
        {"detail insert", "Insert Into t_ItemDetail(FDetailCount,F2,F3) values(2,15,40)", {}},
        {"detail item insert", "Insert Into t_ItemDetailV(FDetailID,FItemClassID,FItemID)Values(5,2,15)", {}},
        {"detail items",
         "Select i.FItemID,ISNULL(i.FNumber,'') as FItemNumber,ISNULL(i.FName,'') as "
         "FItemName,ic.FItemClassID,"
         "ic.FNumber as FItemClassNumber,ic.FName_CHT as FItemClassName From t_ItemDetailV vd Left Outer "
         "join t_Item "
         "i ON vd.FItemID = i.FItemID,t_ItemClass ic Where  vd.FDetailID = 5 And vd.FItemClassID = "
         "ic.FItemClassID  "
         " Order By vd.FItemClassID",
         {}},
        // Purchase value and amount format
        {"currency scale", "Select FScale from t_currency where FCurrencyID=1", {}},
        {"purchase amount",
         "Select round((isnull(a.FPurAmountP,0)+isnull(a.FPurAmount,0))*(b.FNumP+b.FnumAlter )/(case when "
         "b.FNumP<>0 then b.FNump else b.FNumAlter end),2) as FASum From t_FABalPurchase a , t_FABalance b "
         "Where "
         "a.FBalID=b.FBalID and B.FAssetID=5 And b.FYear*12+b.FPeriod =24291 And a.FType=1",
         {}},
        {"balance date", "Select Fdate from T_FABalance where FAssetid=5 And Fyear=2024 and FPeriod=3", {}},
        {"change period", "Select Fyear,FPeriod from t_Faalter where Fassetid=5 And Fdate='2024-03-31'", {}},
        // Column list texts
        {"columns only", "select * from t_faworkbook where 1<>1", {}},
        // System profile and periods
        {"profile value",
         "Select FValue From t_SystemProfile Where FCategory = ? And FKey = ?",
         {"FA", "StartYear"}},
        {"depreciation scale",
         "SELECT FValue From t_SystemProfile Where FCategory='FA' and FKey='DeprRateScale'",
         {}},
        {"period of date",
         "select FPeriod,FYear from T_PeriodDate where '2024-03-15'>=FStartDate and '2024-03-15'<=FEndDate",
         {}},
        // Tree renumbering
        {"new parent", "Select * from T_FAALTERMODE where fnumber='03' And fnumber<>'01.02'", {}},
        {"subtree",
         "Select * from T_FAALTERMODE where Fnumber='01.02' or Fnumber like '01.02.%' Order by Fnumber",
         {}},
        {"renumber batch",
         "\r\nupdate T_FAALTERMODE set Fparentid=3,FLevel=2,Fnumber='03.07',Fmode=0 Where Fid=12\r\nupdate "
         "T_FAALTERMODE set Fparentid=12,FLevel=3,Fnumber='03.07.01',Fmode=0 Where Fid=13",
         {}},
        {"repair batch",
         "update T_FAALTERMODE set fparentid=0 where CHARINDEX('.',fnumber)<=0\r\n update aa set "
         "aa.fparentid=bb.fid from T_FAALTERMODE aa,T_FAALTERMODE bb  where aa.fid<>0 and "
         "CHARINDEX('.',aa.fnumber)>0 and "
         "substring(aa.fnumber,1,len(aa.fnumber)-CHARINDEX('.',REVERSE(aa.fnumber)))"
         "=bb.fnumber\r\nupdate T_FAALTERMODE set fdetail=0 from T_FAALTERMODE t1\r\nwhere fid<>0 and "
         "exists(select * from T_FAALTERMODE where fparentid=t1.fid)\r\nupdate T_FAALTERMODE set fdetail=1 "
         "from "
         "T_FAALTERMODE t1\r\nwhere fid<>0 and not exists(select * from T_FAALTERMODE where "
         "fparentid=t1.fid)",
         {}},
        // Report mid tables and default workbook
        {"backup exists",
         "SELECT count(*) RecordCount FROM SYSOBJECTS WHERE ID = OBJECT_ID('t_fabalanceBackUp') AND xtype = "
         "'U'",
         {}},
        {"backup tables",
         " IF not EXISTS ( SELECT 1 FROM SYSOBJECTS WHERE ID = OBJECT_ID('t_faalterBackUp') AND xtype = 'U') "
         "\r\n"
         " select * into t_faalterBackUp from t_faalter where 1=2 \r\n"
         " IF not EXISTS ( SELECT 1 FROM SYSOBJECTS WHERE ID = OBJECT_ID('t_fabalcardBackUp') AND xtype = "
         "'U') \r\n"
         " select * into t_fabalcardBackUp from t_fabalcard where 1=2 \r\n"
         " IF not EXISTS ( SELECT 1 FROM SYSOBJECTS WHERE ID = OBJECT_ID('t_FACardBackUp') AND xtype = 'U') "
         "\r\n"
         " select * into t_FACardBackUp from t_FACard where 1=2 \r\n",
         {}},
        {"default workbook",
         " select FID,FNumber,FName,FLevel,FParentId,FDetail,FDescription,FDeprPolicyID,FDefault,FCoppy \r\n "
         "from "
         "t_faworkbook where fid<>0 and fdefault=1",
         {}},
        {"copy rows", "insert into t_faworkbook select * from t_faworkbook where fid<>0", {}},
        {"copy chosen rows",
         "Insert into T_FaGroupItem(FgroupId,FFieldId) select FID, ? from T_FaGroup where FNumber like ?",
         {23LL, "02.%"}},
        // Object-in-use, account and user lookups
        {"account group", "Select FGroupID From t_AcctGroup Where FGroupID=-5", {}},
        {"detail account", "SELECT Fdetail from t_Account Where  FAccountID = 5", {}},
    };
    // Returned by reference, so callers index or iterate the one shared list without copying it.
    // The reference stays valid for the rest of the run.
    return corpus;
}

}  // namespace tsql::test
