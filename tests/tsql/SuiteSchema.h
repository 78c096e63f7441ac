#pragma once
#include <string_view>

namespace tsql::test {

// The tables that the component's statements read and write, declared with T-SQL types the way
// the suite's database declares them (value columns F3 item, F5 text, F7 picture, F9 number and
// F23 text stand for custom items).
inline constexpr std::string_view kSuiteSchema = R"sql(
CREATE TABLE T_FaCardItemDefine (FID int NOT NULL, FName varchar(80), FShowName varchar(80),
  FShowName_Cht varchar(255), FShowName_En varchar(255), FType int, FSize int, FScale int, FBasic int,
  FGather int, FMulti int, FItemClassID int, FFull int);
CREATE TABLE T_FaDeviceItemDefine (FID int NOT NULL, FName varchar(80), FShowName varchar(80), FType int,
  FSize int, FScale int, FBasic int, FGather int, FMulti int, FItemClassID int, FFull int);
CREATE TABLE T_FaCardItem (FAlterID int NOT NULL, F3 int, F5 varchar(40), F7 int, F9 decimal(18,4), F23 varchar(40));
CREATE TABLE T_FaBalCardItem (FBalID int NOT NULL, F3 int, F5 varchar(40), F7 int, F9 decimal(18,4), F23 varchar(40));
CREATE TABLE T_FaDeviceItem (FID int NOT NULL, F23 varchar(40));
CREATE TABLE T_Fadeprformulaitems (FID int identity, Fname varchar(80), FFormula varchar(255),
  FDatatype varchar(20), Ftype int, FShowName varchar(80), FRemark varchar(80));
CREATE TABLE T_FaGroup (FID int NOT NULL, FNumber varchar(80), FName varchar(80));
CREATE TABLE T_FaGroupItem (FID integer PRIMARY KEY AUTOINCREMENT, FGroupID int, FFieldID int);
CREATE TABLE T_FaDeviceGroupItem (FID integer PRIMARY KEY AUTOINCREMENT, FGroupID int, FFieldID int);
CREATE TABLE T_ItemClass (FItemClassID int NOT NULL, FNumber varchar(30), FName varchar(80),
  FName_CHT varchar(80), FType int);
CREATE TABLE t_Item (FItemID int NOT NULL, FItemClassID int, FNumber varchar(80), FName varchar(80), FLevel int);
CREATE TABLE t_FaImage (FImageID int NOT NULL, FImageName varchar(80), FImage image);
CREATE TABLE t_facard (FAlterID int NOT NULL, FGroupID int);
CREATE TABLE t_fabalcard (FBalID int NOT NULL, FGroupID int);
CREATE TABLE t_FADeviceBill (FAlterID int NOT NULL);
CREATE TABLE t_DataTypeInfo (FDataType int NOT NULL, FTypeName varchar(40), FActualType int, FActualSize int,
  FBindType int, FMaxPrecision int, FMinScale int, FMaxScale int);
CREATE TABLE t_SupportedProc (FProcName varchar(80));
CREATE TABLE t_SystemProfile (FCategory varchar(30), FKey varchar(30), FValue varchar(255));
CREATE TABLE T_PeriodDate (FYear int, FPeriod int, FStartDate datetime, FEndDate datetime);
CREATE TABLE t_currency (FCurrencyID int, FScale int);
CREATE TABLE T_FABalance (FBalID int NOT NULL, FAssetID int, FYear int, FPeriod int, FDate datetime,
  FNumP decimal(18,4), FNumAlter decimal(18,4));
CREATE TABLE t_FABalPurchase (FBalID int, FType int, FPurAmountP decimal(18,2), FPurAmount decimal(18,2));
CREATE TABLE t_FAAlter (FAlterID int NOT NULL, FAssetID int, FDate datetime, FYear int, FPeriod int);
CREATE TABLE T_FAALTERMODE (FID int NOT NULL, FNumber varchar(80), FParentID int, FLevel int, FDetail int, FMode int);
CREATE TABLE t_faworkbook (FID int, FNumber varchar(30), FName varchar(80), FLevel int, FParentId int, FDetail int,
  FDescription varchar(255), FDeprPolicyID int, FDefault int, FCoppy int);
CREATE TABLE t_ItemDetail (FDetailID integer PRIMARY KEY AUTOINCREMENT, FDetailCount int, F2 int, F3 int);
CREATE TABLE t_ItemDetailV (FDetailID int, FItemClassID int, FItemID int);
CREATE TABLE t_AcctGroup (FGroupID int);
CREATE TABLE t_Account (FAccountID int, FDetail int);
)sql";

}  // namespace tsql::test
