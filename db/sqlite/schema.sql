-- The accounting database of the fixed-assets module, for SQLite.
--
-- Columns are declared with SQL Server type names (Int, Varchar(80), Decimal(18,2), Datetime, Bit,
-- Image): the data-access layer reports each column's ADO type from its declared type. A key
-- declared "Integer PRIMARY KEY AUTOINCREMENT" is numbered by the database (an identity); a key
-- declared "Int NOT NULL PRIMARY KEY" is given by whoever inserts the row (the number service,
-- max + 1, or the row it belongs to).
--
-- Run as one script on an empty database; `carditem init` does so inside one transaction.

PRAGMA foreign_keys = OFF;

-- ---------------------------------------------------------------------------------------------
-- Custom items of the asset card and of the equipment-maintenance bill
-- ---------------------------------------------------------------------------------------------

-- Card item definitions. FID comes from the number service; FName names the item's value column
-- in T_FaCardItem and T_FaBalCardItem and is filled in by the database ("F" + FID).
CREATE TABLE T_FaCardItemDefine (
    FID Int NOT NULL PRIMARY KEY,
    FName Varchar(80) NULL,
    FShowName Varchar(80) NOT NULL,
    FShowName_Cht Varchar(255) NULL,
    FShowName_En Varchar(255) NULL,
    FType Int NULL DEFAULT 1,
    FSize Int NULL DEFAULT 0,
    FScale Int NULL DEFAULT 0,
    FBasic Int NULL DEFAULT 0,
    FGather Int NULL DEFAULT 0,
    FMulti Int NULL DEFAULT 0,
    FItemClassID Int NULL DEFAULT 0,
    FFull Int NULL DEFAULT 0
);
CREATE INDEX ix_FaCardItemDefine_ShowName ON T_FaCardItemDefine (FShowName);
CREATE INDEX ix_FaCardItemDefine_Basic ON T_FaCardItemDefine (FBasic, FItemClassID);
CREATE TRIGGER tr_FaCardItemDefine_Name AFTER INSERT ON T_FaCardItemDefine
WHEN NEW.FName IS NULL
BEGIN
    UPDATE T_FaCardItemDefine SET FName = 'F' || NEW.FID WHERE FID = NEW.FID;
END;

-- Maintenance-bill item definitions; FName names the value column in T_FaDeviceItem.
CREATE TABLE T_FaDeviceItemDefine (
    FID Int NOT NULL PRIMARY KEY,
    FName Varchar(80) NULL,
    FShowName Varchar(80) NOT NULL,
    FShowName_Cht Varchar(255) NULL,
    FShowName_En Varchar(255) NULL,
    FType Int NULL DEFAULT 1,
    FSize Int NULL DEFAULT 0,
    FScale Int NULL DEFAULT 0,
    FBasic Int NULL DEFAULT 0,
    FGather Int NULL DEFAULT 0,
    FMulti Int NULL DEFAULT 0,
    FItemClassID Int NULL DEFAULT 0,
    FFull Int NULL DEFAULT 0
);
CREATE INDEX ix_FaDeviceItemDefine_ShowName ON T_FaDeviceItemDefine (FShowName);
CREATE INDEX ix_FaDeviceItemDefine_Basic ON T_FaDeviceItemDefine (FBasic, FItemClassID);
CREATE TRIGGER tr_FaDeviceItemDefine_Name AFTER INSERT ON T_FaDeviceItemDefine
WHEN NEW.FName IS NULL
BEGIN
    UPDATE T_FaDeviceItemDefine SET FName = 'F' || NEW.FID WHERE FID = NEW.FID;
END;

-- Value tables: one row per card (FAlterID of t_facard), balance card (FBalID of t_fabalcard) or
-- maintenance bill (FAlterID of t_FADeviceBill), one column "F" + FID per item, added and dropped
-- as items are created and deleted.
CREATE TABLE T_FaCardItem (
    FAlterID Int NOT NULL PRIMARY KEY
);
CREATE TABLE T_FaBalCardItem (
    FBalID Int NOT NULL PRIMARY KEY
);
CREATE TABLE T_FaDeviceItem (
    FID Int NOT NULL PRIMARY KEY
);

-- Items that depreciation formulas can refer to: the built-in ones and one row (FType 4) per
-- custom card item, written positionally with six values.
CREATE TABLE T_Fadeprformulaitems (
    FName Varchar(80) NOT NULL,
    FExpression Varchar(255) NULL,
    FDataType Varchar(40) NULL,
    FType Int NOT NULL,
    FName_Cht Varchar(80) NULL,
    FName_En Varchar(80) NULL
);
CREATE INDEX ix_Fadeprformulaitems_Name ON T_Fadeprformulaitems (FName, FType);

-- ---------------------------------------------------------------------------------------------
-- Asset categories and the items they offer
-- ---------------------------------------------------------------------------------------------

-- The category tree: FNumber is the parent's number, ".", and the category's own segment.
CREATE TABLE T_FaGroup (
    FID Int NOT NULL PRIMARY KEY,
    FNumber Varchar(80) NOT NULL,
    FName Varchar(80) NOT NULL,
    FParentID Int NOT NULL DEFAULT 0,
    FLevel Int NOT NULL DEFAULT 1,
    FDetail Bit NOT NULL DEFAULT 1,
    FUnit Varchar(20) NULL,
    FUsefulLife Int NULL,
    FSalvageRate Decimal(18,4) NULL
);
CREATE UNIQUE INDEX ux_FaGroup_Number ON T_FaGroup (FNumber);
CREATE INDEX ix_FaGroup_Name ON T_FaGroup (FName);

-- Assignments of card items (FFieldID = T_FaCardItemDefine.FID) to categories.
CREATE TABLE T_FaGroupItem (
    FID Integer PRIMARY KEY AUTOINCREMENT,
    FGroupID Int NOT NULL,
    FFieldID Int NOT NULL
);
CREATE INDEX ix_FaGroupItem_Group ON T_FaGroupItem (FGroupID, FFieldID);
CREATE INDEX ix_FaGroupItem_Field ON T_FaGroupItem (FFieldID);

-- Assignments of maintenance-bill items (FFieldID = T_FaDeviceItemDefine.FID) to categories.
CREATE TABLE T_FaDeviceGroupItem (
    FID Integer PRIMARY KEY AUTOINCREMENT,
    FGroupID Int NOT NULL,
    FFieldID Int NOT NULL
);
CREATE INDEX ix_FaDeviceGroupItem_Group ON T_FaDeviceGroupItem (FGroupID, FFieldID);
CREATE INDEX ix_FaDeviceGroupItem_Field ON T_FaDeviceGroupItem (FFieldID);

-- ---------------------------------------------------------------------------------------------
-- Accounting items
-- ---------------------------------------------------------------------------------------------

-- Item classes. FType 1: classes whose items custom items can refer to. The class numbered "*"
-- (FItemClassID 0) stands for "no class".
CREATE TABLE T_ItemClass (
    FItemClassID Int NOT NULL PRIMARY KEY,
    FNumber Varchar(80) NOT NULL,
    FName Varchar(80) NOT NULL,
    FName_Cht Varchar(80) NULL,
    FName_En Varchar(80) NULL,
    FType Int NOT NULL DEFAULT 1
);
CREATE INDEX ix_ItemClass_Type ON T_ItemClass (FType, FNumber);

CREATE TABLE t_Item (
    FItemID Int NOT NULL PRIMARY KEY,
    FItemClassID Int NOT NULL,
    FNumber Varchar(80) NOT NULL,
    FName Varchar(255) NOT NULL,
    FParentID Int NOT NULL DEFAULT 0,
    FLevel Int NOT NULL DEFAULT 1,
    FDetail Bit NOT NULL DEFAULT 1
);
CREATE UNIQUE INDEX ux_Item_Number ON t_Item (FItemClassID, FNumber);

-- Combinations of accounting items: one column "F" + FItemClassID per item class, added with the
-- class (default 0: the class is not part of the combination).
CREATE TABLE t_ItemDetail (
    FDetailID Integer PRIMARY KEY AUTOINCREMENT,
    FDetailCount Int NOT NULL DEFAULT 0
);
CREATE TABLE t_ItemDetailV (
    FDetailID Int NOT NULL,
    FItemClassID Int NOT NULL,
    FItemID Int NOT NULL,
    PRIMARY KEY (FDetailID, FItemClassID)
);

-- ---------------------------------------------------------------------------------------------
-- Stored pictures
-- ---------------------------------------------------------------------------------------------

CREATE TABLE t_FaImage (
    FImageID Integer PRIMARY KEY AUTOINCREMENT,
    FImageName Varchar(255) NOT NULL,
    FImage Image NULL,
    FFileLength Int NOT NULL DEFAULT 0
);

-- ---------------------------------------------------------------------------------------------
-- Cards, balances, changes and maintenance bills
-- ---------------------------------------------------------------------------------------------

-- Asset cards, one row per change of an asset (FAlterID); the card's custom values are the row
-- of T_FaCardItem with the same FAlterID.
CREATE TABLE t_FACard (
    FAlterID Int NOT NULL PRIMARY KEY,
    FAssetID Int NOT NULL,
    FAssetNumber Varchar(80) NOT NULL,
    FAssetName Varchar(255) NOT NULL,
    FGroupID Int NOT NULL,
    FYear Int NOT NULL,
    FPeriod Int NOT NULL,
    FDate Datetime NULL,
    FNew Bit NOT NULL DEFAULT 0,
    FQuantity Decimal(18,4) NOT NULL DEFAULT 1,
    FPurAmountP Decimal(18,2) NOT NULL DEFAULT 0,
    FDeprPolicyID Int NULL
);
CREATE INDEX ix_FACard_Group ON t_FACard (FGroupID);
CREATE INDEX ix_FACard_Asset ON t_FACard (FAssetID);

-- Balance cards, one row per asset and period (FBalID); custom values in T_FaBalCardItem.
CREATE TABLE t_FABalCard (
    FBalID Int NOT NULL PRIMARY KEY,
    FAssetID Int NOT NULL,
    FAssetNumber Varchar(80) NOT NULL,
    FAssetName Varchar(255) NOT NULL,
    FGroupID Int NOT NULL,
    FYear Int NOT NULL,
    FPeriod Int NOT NULL
);
CREATE INDEX ix_FABalCard_Group ON t_FABalCard (FGroupID);

-- Balances of an asset per period (FBalID shared with t_FABalCard).
CREATE TABLE T_FABalance (
    FBalID Int NOT NULL PRIMARY KEY,
    FAssetID Int NOT NULL,
    FYear Int NOT NULL,
    FPeriod Int NOT NULL,
    FDate Datetime NULL,
    FNumP Decimal(18,4) NOT NULL DEFAULT 0,
    FNumAlter Decimal(18,4) NOT NULL DEFAULT 0,
    FOrgValue Decimal(18,2) NOT NULL DEFAULT 0,
    FDepr Decimal(18,2) NOT NULL DEFAULT 0
);
CREATE INDEX ix_FABalance_Asset ON T_FABalance (FAssetID, FYear, FPeriod);

CREATE TABLE t_FABalPurchase (
    FBalID Int NOT NULL,
    FType Int NOT NULL,
    FPurAmountP Decimal(18,2) NULL,
    FPurAmount Decimal(18,2) NULL,
    PRIMARY KEY (FBalID, FType)
);

-- Changes of assets, with the change mode (T_FAALTERMODE).
CREATE TABLE t_FAAlter (
    FAlterID Int NOT NULL PRIMARY KEY,
    FAssetID Int NOT NULL,
    FDate Datetime NOT NULL,
    FYear Int NOT NULL,
    FPeriod Int NOT NULL,
    FAlterModeID Int NOT NULL DEFAULT 0,
    FAMulAlterClassID Int NOT NULL DEFAULT 0,
    FExplanation Varchar(255) NULL
);
CREATE INDEX ix_FAAlter_Asset ON t_FAAlter (FAssetID, FDate);

-- Change modes: a numbered tree whose subtrees share a mode (1 increase, 2 decrease, 3 other).
CREATE TABLE T_FAALTERMODE (
    FID Int NOT NULL PRIMARY KEY,
    FNumber Varchar(80) NOT NULL,
    FName Varchar(80) NOT NULL,
    FParentID Int NOT NULL DEFAULT 0,
    FLevel Int NOT NULL DEFAULT 1,
    FDetail Bit NOT NULL DEFAULT 1,
    FMode Int NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_FAALTERMODE_Number ON T_FAALTERMODE (FNumber);

-- Equipment-maintenance bills; a bill's custom values are the row of T_FaDeviceItem whose FID is
-- the bill's FAlterID.
CREATE TABLE t_FADeviceBill (
    FAlterID Int NOT NULL PRIMARY KEY,
    FBillNo Varchar(40) NOT NULL,
    FDate Datetime NOT NULL,
    FAssetID Int NOT NULL,
    FExplanation Varchar(255) NULL
);

-- Work books of the fixed-assets ledger; the default one has FDefault 1.
CREATE TABLE t_faworkbook (
    FID Int NOT NULL PRIMARY KEY,
    FNumber Varchar(80) NOT NULL,
    FName Varchar(80) NOT NULL,
    FLevel Int NOT NULL DEFAULT 1,
    FParentID Int NOT NULL DEFAULT 0,
    FDetail Bit NOT NULL DEFAULT 1,
    FDescription Varchar(255) NULL,
    FDeprPolicyID Int NOT NULL DEFAULT 0,
    FDefault Bit NOT NULL DEFAULT 0,
    FCoppy Bit NOT NULL DEFAULT 0
);

-- ---------------------------------------------------------------------------------------------
-- General ledger
-- ---------------------------------------------------------------------------------------------

CREATE TABLE t_Currency (
    FCurrencyID Int NOT NULL PRIMARY KEY,
    FNumber Varchar(20) NOT NULL,
    FName Varchar(80) NOT NULL,
    FScale Int NULL DEFAULT 2
);

CREATE TABLE t_AcctGroup (
    FGroupID Int NOT NULL PRIMARY KEY,
    FNumber Varchar(20) NOT NULL,
    FName Varchar(80) NOT NULL,
    FClassID Int NOT NULL DEFAULT 1
);

CREATE TABLE t_Account (
    FAccountID Int NOT NULL PRIMARY KEY,
    FNumber Varchar(80) NOT NULL,
    FName Varchar(255) NOT NULL,
    FGroupID Int NOT NULL,
    FParentID Int NOT NULL DEFAULT 0,
    FLevel Int NOT NULL DEFAULT 1,
    FDetail Bit NOT NULL DEFAULT 1
);
CREATE UNIQUE INDEX ux_Account_Number ON t_Account (FNumber);

-- ---------------------------------------------------------------------------------------------
-- System settings and catalogues
-- ---------------------------------------------------------------------------------------------

-- One setting per category and key.
CREATE TABLE t_SystemProfile (
    FCategory Varchar(30) NOT NULL,
    FKey Varchar(30) NOT NULL,
    FValue Varchar(255) NULL,
    FDescription Varchar(255) NULL,
    PRIMARY KEY (FCategory, FKey)
);

-- The accounting calendar: one row per period with its first and last day.
CREATE TABLE T_PeriodDate (
    FYear Int NOT NULL,
    FPeriod Int NOT NULL,
    FStartDate Datetime NOT NULL,
    FEndDate Datetime NOT NULL,
    PRIMARY KEY (FYear, FPeriod)
);
CREATE INDEX ix_PeriodDate_Dates ON T_PeriodDate (FStartDate, FEndDate);

-- How a column of each ADO data type is declared and bound on this database.
CREATE TABLE t_DataTypeInfo (
    FDataType Int NOT NULL PRIMARY KEY,
    FTypeName Varchar(80) NOT NULL,
    FActualType Int NOT NULL,
    FActualSize Int NULL,
    FBindType Int NOT NULL,
    FMaxPrecision Int NULL,
    FMinScale Int NULL,
    FMaxScale Int NULL
);

-- The stored procedures this database offers.
CREATE TABLE t_SupportedProc (
    FProcName Varchar(80) NOT NULL PRIMARY KEY
);

-- ---------------------------------------------------------------------------------------------
-- Host services: users and rights, operation log
-- ---------------------------------------------------------------------------------------------

-- Users of the suite. An administrator holds every right.
CREATE TABLE t_User (
    FUserID Int NOT NULL PRIMARY KEY,
    FName Varchar(80) NOT NULL,
    FDescription Varchar(255) NULL,
    FAdministrator Bit NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_User_Name ON t_User (FName);

-- Rights of a user: per object type and operation, the access mask bits granted.
CREATE TABLE t_UserRight (
    FUserID Int NOT NULL,
    FObjectType Int NOT NULL,
    FOperation Int NOT NULL,
    FAccessMask Int NOT NULL DEFAULT 0,
    PRIMARY KEY (FUserID, FObjectType, FOperation)
);

-- The operation log: who did what, when, and from where.
CREATE TABLE t_Log (
    FID Integer PRIMARY KEY AUTOINCREMENT,
    FDate Datetime NOT NULL,
    FUserID Int NOT NULL DEFAULT 0,
    FUserName Varchar(80) NOT NULL DEFAULT '',
    FFunctionID Varchar(20) NOT NULL,
    FKind Int NOT NULL DEFAULT 0,
    FDescription Varchar(1000) NULL,
    FMachineName Varchar(80) NULL,
    FIP Varchar(40) NULL
);
CREATE INDEX ix_Log_Date ON t_Log (FDate);

-- ---------------------------------------------------------------------------------------------
-- Catalogue rows every database holds
-- ---------------------------------------------------------------------------------------------

-- Declarations in SQL Server spelling. Fixed-size types take no precision (FMaxPrecision Null);
-- dates of every kind are stored as datetime and bound as adDBTimeStamp.
INSERT INTO t_DataTypeInfo (FDataType, FTypeName, FActualType, FActualSize, FBindType, FMaxPrecision, FMinScale, FMaxScale) VALUES
    (2,   'smallint',         2,   2,          2,   NULL, NULL, NULL),
    (3,   'int',              3,   4,          3,   NULL, NULL, NULL),
    (4,   'real',             4,   4,          4,   NULL, NULL, NULL),
    (5,   'float',            5,   8,          5,   NULL, NULL, NULL),
    (6,   'money',            6,   8,          6,   NULL, NULL, NULL),
    (7,   'datetime',         135, 16,         135, NULL, NULL, NULL),
    (11,  'bit',              11,  2,          11,  NULL, NULL, NULL),
    (14,  'decimal',          131, NULL,       131, 38,   0,    38),
    (16,  'tinyint',          17,  1,          17,  NULL, NULL, NULL),
    (17,  'tinyint',          17,  1,          17,  NULL, NULL, NULL),
    (20,  'bigint',           20,  8,          20,  NULL, NULL, NULL),
    (72,  'uniqueidentifier', 72,  16,         72,  NULL, NULL, NULL),
    (128, 'binary',           128, NULL,       128, 8000, NULL, NULL),
    (129, 'char',             129, NULL,       129, 8000, NULL, NULL),
    (130, 'nchar',            130, NULL,       130, 4000, NULL, NULL),
    (131, 'numeric',          131, NULL,       131, 38,   0,    38),
    (133, 'datetime',         135, 16,         135, NULL, NULL, NULL),
    (134, 'datetime',         135, 16,         135, NULL, NULL, NULL),
    (135, 'datetime',         135, 16,         135, NULL, NULL, NULL),
    (200, 'varchar',          200, NULL,       200, 8000, NULL, NULL),
    (201, 'text',             201, 2147483647, 201, NULL, NULL, NULL),
    (202, 'nvarchar',         202, NULL,       202, 4000, NULL, NULL),
    (203, 'ntext',            203, 1073741823, 203, NULL, NULL, NULL),
    (204, 'varbinary',        204, NULL,       204, 8000, NULL, NULL),
    (205, 'image',            205, 2147483647, 205, NULL, NULL, NULL);

INSERT INTO t_SupportedProc (FProcName) VALUES ('sp_PeriodFromDate'), ('sp_ObjectInUsed');

-- The placeholder definition that stands for "no item"; no statement lists it.
INSERT INTO T_FaCardItemDefine (FID, FName, FShowName, FType, FSize, FScale, FBasic, FGather, FMulti, FItemClassID, FFull)
VALUES (0, '', '(无)', 1, 0, 0, 1, 0, 0, 0, 0);

-- The class that stands for "no class": items of plain values refer to it.
INSERT INTO T_ItemClass (FItemClassID, FNumber, FName, FName_Cht, FName_En, FType) VALUES (0, '*', '*', '*', '*', 1);

-- The built-in items of depreciation formulas.
INSERT INTO T_Fadeprformulaitems VALUES ('原值', '', '数值', 1, '原值', 'Original value');
INSERT INTO T_Fadeprformulaitems VALUES ('累计折旧', '', '数值', 1, '累計折舊', 'Accumulated depreciation');
INSERT INTO T_Fadeprformulaitems VALUES ('预计净残值', '', '数值', 1, '預計淨殘值', 'Estimated salvage value');
INSERT INTO T_Fadeprformulaitems VALUES ('预计使用期间', '', '数值', 2, '預計使用期間', 'Estimated useful life');
INSERT INTO T_Fadeprformulaitems VALUES ('已使用期间', '', '数值', 2, '已使用期間', 'Periods used');
INSERT INTO T_Fadeprformulaitems VALUES ('入账日期', '', '日期', 3, '入賬日期', 'Date recorded');

-- The administrator every database starts with.
INSERT INTO t_User (FUserID, FName, FDescription, FAdministrator) VALUES (1, 'admin', '系统管理员', 1);

-- Settings every database needs: the database does not number rows itself (the number service
-- does), and a general-ledger year of twelve periods.
INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FDescription) VALUES
    ('Base', 'AutoNumbers', '0', '数据库自动编号'),
    ('GL', 'PeriodCount', '12', '每年会计期间数');

-- ---------------------------------------------------------------------------------------------
-- Network server: passwords, sessions, failed logins
-- ---------------------------------------------------------------------------------------------
-- `carditem passwd` and `carditem serve` run this section on a database that lacks it, so every
-- statement here is written to run again harmlessly.

-- A user's password as a salted slow hash (argon2id in libsodium's string form, which holds the
-- salt and the cost). A user without a row cannot log in over the network.
CREATE TABLE IF NOT EXISTS t_UserPassword (
    FUserID Int NOT NULL PRIMARY KEY,
    FHash Varchar(255) NOT NULL
);

-- Sessions of the network server: the SHA-256 of the token (never the token), who logged in to
-- which data source with which language, and when the session expires (seconds since 1970, UTC),
-- moved on while it is used. Every server process of this database accepts them.
CREATE TABLE IF NOT EXISTS t_ServerSession (
    FTokenHash Varchar(64) NOT NULL PRIMARY KEY,
    FUserID Int NOT NULL,
    FUserName Varchar(80) NOT NULL,
    FSource Varchar(80) NOT NULL,
    FLanguage Varchar(8) NOT NULL,
    FExpires Bigint NOT NULL
);
CREATE INDEX IF NOT EXISTS ix_ServerSession_Expires ON t_ServerSession (FExpires);

-- Failed logins per user name (in lower case), kept for the throttle's window.
CREATE TABLE IF NOT EXISTS t_LoginFailure (
    FUserName Varchar(80) NOT NULL,
    FTime Bigint NOT NULL
);
CREATE INDEX IF NOT EXISTS ix_LoginFailure_Name ON t_LoginFailure (FUserName, FTime);
