-- A small fixed-assets company for trying the suite out: item classes and items, a three-level
-- asset category tree, card and maintenance-bill items with their value columns, cards, balance
-- cards and bills holding values, stored pictures, an accounting calendar, settings, and two
-- users besides the administrator.
--
-- The twin of db/sqlite/demo.sql (keep the two in step). Runs after schema.sql; custom item
-- definitions get their FName ("F" + FID) from the database.

-- ---------------------------------------------------------------------------------------------
-- Item classes and items
-- ---------------------------------------------------------------------------------------------

INSERT INTO T_ItemClass (FItemClassID, FNumber, FName, FName_Cht, FName_En, FType) VALUES
    (1, '001', '客户', '客戶', 'Customers', 1),
    (2, '002', '部门', '部門', 'Departments', 1),
    (3, '003', '职员', '職員', 'Employees', 1),
    (4, '004', '供应商', '供應商', 'Suppliers', 1),
    (5, '005', '存放地点', '存放地點', 'Locations', 1),
    (6, '006', '计量单位', '計量單位', 'Units of measure', 2);

-- A combination of items has one column per item class.
ALTER TABLE t_ItemDetail ADD COLUMN F1 integer NOT NULL DEFAULT 0;
COMMENT ON COLUMN t_ItemDetail.F1 IS 'F1';
ALTER TABLE t_ItemDetail ADD COLUMN F2 integer NOT NULL DEFAULT 0;
COMMENT ON COLUMN t_ItemDetail.F2 IS 'F2';
ALTER TABLE t_ItemDetail ADD COLUMN F3 integer NOT NULL DEFAULT 0;
COMMENT ON COLUMN t_ItemDetail.F3 IS 'F3';
ALTER TABLE t_ItemDetail ADD COLUMN F4 integer NOT NULL DEFAULT 0;
COMMENT ON COLUMN t_ItemDetail.F4 IS 'F4';
ALTER TABLE t_ItemDetail ADD COLUMN F5 integer NOT NULL DEFAULT 0;
COMMENT ON COLUMN t_ItemDetail.F5 IS 'F5';
ALTER TABLE t_ItemDetail ADD COLUMN F6 integer NOT NULL DEFAULT 0;
COMMENT ON COLUMN t_ItemDetail.F6 IS 'F6';

INSERT INTO t_Item (FItemID, FItemClassID, FNumber, FName, FParentID, FLevel, FDetail) VALUES
    (101, 1, '01', '华泰商贸有限公司', 0, 1, 1),
    (102, 1, '02', '宏达物流股份有限公司', 0, 1, 1),
    (201, 2, '01', '行政部', 0, 1, 1),
    (202, 2, '02', '生产部', 0, 1, 0),
    (203, 2, '02.01', '一车间', 202, 2, 1),
    (204, 2, '02.02', '二车间', 202, 2, 1),
    (205, 2, '03', '财务部', 0, 1, 1),
    (206, 2, '04', '信息中心', 0, 1, 1),
    (301, 3, '001', '张伟', 0, 1, 1),
    (302, 3, '002', '李娜', 0, 1, 1),
    (303, 3, '003', '王强', 0, 1, 1),
    (304, 3, '004', '刘洋', 0, 1, 1),
    (401, 4, '01', '华东机电设备有限公司', 0, 1, 1),
    (402, 4, '02', '北方重工集团', 0, 1, 1),
    (403, 4, '03', '蓝天电脑科技有限公司', 0, 1, 1),
    (404, 4, '04', '顺达汽车销售服务公司', 0, 1, 1),
    (501, 5, '01', '总部大楼', 0, 1, 1),
    (502, 5, '02', '一号厂房', 0, 1, 1),
    (503, 5, '03', '成品仓库', 0, 1, 1),
    (504, 5, '04', '员工生活区', 0, 1, 1),
    (601, 6, '01', '台', 0, 1, 1),
    (602, 6, '02', '辆', 0, 1, 1),
    (603, 6, '03', '栋', 0, 1, 1);

INSERT INTO t_ItemDetail (FDetailID, FDetailCount, F2, F3) VALUES (1, 2, 203, 302);
INSERT INTO t_ItemDetail (FDetailID, FDetailCount, F2) VALUES (2, 1, 201);
INSERT INTO t_ItemDetailV (FDetailID, FItemClassID, FItemID) VALUES (1, 2, 203), (1, 3, 302), (2, 2, 201);

-- ---------------------------------------------------------------------------------------------
-- Asset categories
-- ---------------------------------------------------------------------------------------------

INSERT INTO T_FaGroup (FID, FNumber, FName, FParentID, FLevel, FDetail, FUnit, FUsefulLife, FSalvageRate) VALUES
    (1,  '01',        '房屋及建筑物', 0,  1, 0, '栋', 240, 0.05),
    (2,  '01.01',     '生产用房',     1,  2, 1, '栋', 240, 0.05),
    (3,  '01.02',     '非生产用房',   1,  2, 0, '栋', 240, 0.05),
    (4,  '01.02.001', '办公楼',       3,  3, 1, '栋', 240, 0.05),
    (5,  '01.02.002', '职工宿舍',     3,  3, 1, '栋', 240, 0.05),
    (6,  '02',        '机器设备',     0,  1, 0, '台', 120, 0.05),
    (7,  '02.01',     '通用设备',     6,  2, 0, '台', 120, 0.05),
    (8,  '02.01.001', '金属切削机床', 7,  3, 1, '台', 120, 0.05),
    (9,  '02.01.002', '起重设备',     7,  3, 1, '台', 120, 0.05),
    (10, '02.02',     '专用设备',     6,  2, 1, '台', 120, 0.05),
    (11, '03',        '运输设备',     0,  1, 0, '辆', 96,  0.05),
    (12, '03.01',     '汽车',         11, 2, 1, '辆', 96,  0.05),
    (13, '04',        '电子设备',     0,  1, 0, '台', 60,  0.03),
    (14, '04.01',     '计算机设备',   13, 2, 0, '台', 60,  0.03),
    (15, '04.01.001', '服务器',       14, 3, 1, '台', 60,  0.03),
    (16, '04.01.002', '台式电脑',     14, 3, 1, '台', 36,  0.03);

-- ---------------------------------------------------------------------------------------------
-- Card items: system items (FBasic 1) and user items (FBasic 0), each with its value columns
-- ---------------------------------------------------------------------------------------------

INSERT INTO T_FaCardItemDefine (FID, FShowName, FShowName_Cht, FShowName_En, FType, FSize, FScale, FBasic, FGather, FMulti, FItemClassID, FFull) VALUES
    (1,  '规格型号',   '規格型號',   'Model',                  1, 80,  0, 1, 0, 0, 0, 0),
    (2,  '制造商',     '製造商',     'Manufacturer',           1, 80,  0, 1, 0, 0, 0, 0),
    (3,  '出厂日期',   '出廠日期',   'Date of manufacture',    2, 0,   0, 1, 0, 0, 0, 0),
    (4,  '存放地点',   '存放地點',   'Location',               4, 0,   0, 1, 0, 0, 5, 1),
    (5,  '使用部门',   '使用部門',   'Department',             4, 0,   0, 1, 1, 0, 2, 1),
    (6,  '供应商',     '供應商',     'Supplier',               4, 0,   0, 0, 0, 0, 4, 0),
    (7,  '保修期(月)', '保修期(月)', 'Warranty (months)',      0, 10,  0, 0, 0, 0, 0, 0),
    (8,  '是否进口',   '是否進口',   'Imported',               3, 0,   0, 0, 0, 0, 0, 0),
    (9,  '资产照片',   '資產照片',   'Photo',                  5, 0,   0, 0, 0, 0, 0, 0),
    (10, '备注',       '備註',       'Remarks',                1, 255, 0, 0, 0, 0, 0, 0),
    (11, '验收日期',   '驗收日期',   'Acceptance date',        2, 0,   0, 0, 0, 0, 0, 0),
    (12, '年检费用',   '年檢費用',   'Annual inspection cost', 0, 18,  2, 0, 1, 0, 0, 0),
    (13, '责任人',     '責任人',     'Person in charge',       4, 0,   0, 0, 0, 0, 3, 0),
    (14, '资产条码',   '資產條碼',   'Asset barcode',          1, 40,  0, 0, 0, 0, 0, 0);

ALTER TABLE T_FaCardItem ADD COLUMN F1 varchar(80) COLLATE tsql_ci;
COMMENT ON COLUMN T_FaCardItem.F1 IS 'F1';
ALTER TABLE T_FaCardItem ADD COLUMN F2 varchar(80) COLLATE tsql_ci;
COMMENT ON COLUMN T_FaCardItem.F2 IS 'F2';
ALTER TABLE T_FaCardItem ADD COLUMN F3 timestamp(3);
COMMENT ON COLUMN T_FaCardItem.F3 IS 'F3';
ALTER TABLE T_FaCardItem ADD COLUMN F4 integer;
COMMENT ON COLUMN T_FaCardItem.F4 IS 'F4';
ALTER TABLE T_FaCardItem ADD COLUMN F5 integer;
COMMENT ON COLUMN T_FaCardItem.F5 IS 'F5';
ALTER TABLE T_FaCardItem ADD COLUMN F6 integer;
COMMENT ON COLUMN T_FaCardItem.F6 IS 'F6';
ALTER TABLE T_FaCardItem ADD COLUMN F7 numeric(10,0);
COMMENT ON COLUMN T_FaCardItem.F7 IS 'F7';
ALTER TABLE T_FaCardItem ADD COLUMN F8 tsql_bit;
COMMENT ON COLUMN T_FaCardItem.F8 IS 'F8';
ALTER TABLE T_FaCardItem ADD COLUMN F9 integer;
COMMENT ON COLUMN T_FaCardItem.F9 IS 'F9';
ALTER TABLE T_FaCardItem ADD COLUMN F10 varchar(255) COLLATE tsql_ci;
COMMENT ON COLUMN T_FaCardItem.F10 IS 'F10';
ALTER TABLE T_FaCardItem ADD COLUMN F11 timestamp(3);
COMMENT ON COLUMN T_FaCardItem.F11 IS 'F11';
ALTER TABLE T_FaCardItem ADD COLUMN F12 numeric(18,2);
COMMENT ON COLUMN T_FaCardItem.F12 IS 'F12';
ALTER TABLE T_FaCardItem ADD COLUMN F13 integer;
COMMENT ON COLUMN T_FaCardItem.F13 IS 'F13';
ALTER TABLE T_FaCardItem ADD COLUMN F14 varchar(40) COLLATE tsql_ci;
COMMENT ON COLUMN T_FaCardItem.F14 IS 'F14';

ALTER TABLE T_FaBalCardItem ADD COLUMN F1 varchar(80) COLLATE tsql_ci;
COMMENT ON COLUMN T_FaBalCardItem.F1 IS 'F1';
ALTER TABLE T_FaBalCardItem ADD COLUMN F2 varchar(80) COLLATE tsql_ci;
COMMENT ON COLUMN T_FaBalCardItem.F2 IS 'F2';
ALTER TABLE T_FaBalCardItem ADD COLUMN F3 timestamp(3);
COMMENT ON COLUMN T_FaBalCardItem.F3 IS 'F3';
ALTER TABLE T_FaBalCardItem ADD COLUMN F4 integer;
COMMENT ON COLUMN T_FaBalCardItem.F4 IS 'F4';
ALTER TABLE T_FaBalCardItem ADD COLUMN F5 integer;
COMMENT ON COLUMN T_FaBalCardItem.F5 IS 'F5';
ALTER TABLE T_FaBalCardItem ADD COLUMN F6 integer;
COMMENT ON COLUMN T_FaBalCardItem.F6 IS 'F6';
ALTER TABLE T_FaBalCardItem ADD COLUMN F7 numeric(10,0);
COMMENT ON COLUMN T_FaBalCardItem.F7 IS 'F7';
ALTER TABLE T_FaBalCardItem ADD COLUMN F8 tsql_bit;
COMMENT ON COLUMN T_FaBalCardItem.F8 IS 'F8';
ALTER TABLE T_FaBalCardItem ADD COLUMN F9 integer;
COMMENT ON COLUMN T_FaBalCardItem.F9 IS 'F9';
ALTER TABLE T_FaBalCardItem ADD COLUMN F10 varchar(255) COLLATE tsql_ci;
COMMENT ON COLUMN T_FaBalCardItem.F10 IS 'F10';
ALTER TABLE T_FaBalCardItem ADD COLUMN F11 timestamp(3);
COMMENT ON COLUMN T_FaBalCardItem.F11 IS 'F11';
ALTER TABLE T_FaBalCardItem ADD COLUMN F12 numeric(18,2);
COMMENT ON COLUMN T_FaBalCardItem.F12 IS 'F12';
ALTER TABLE T_FaBalCardItem ADD COLUMN F13 integer;
COMMENT ON COLUMN T_FaBalCardItem.F13 IS 'F13';
ALTER TABLE T_FaBalCardItem ADD COLUMN F14 varchar(40) COLLATE tsql_ci;
COMMENT ON COLUMN T_FaBalCardItem.F14 IS 'F14';

INSERT INTO T_Fadeprformulaitems VALUES
    ('规格型号', '', '字符', 4, '規格型號', 'Model'),
    ('制造商', '', '字符', 4, '製造商', 'Manufacturer'),
    ('出厂日期', '', '日期', 4, '出廠日期', 'Date of manufacture'),
    ('存放地点', '', '核算项目', 4, '存放地點', 'Location'),
    ('使用部门', '', '核算项目', 4, '使用部門', 'Department'),
    ('供应商', '', '核算项目', 4, '供應商', 'Supplier'),
    ('保修期(月)', '', '数值', 4, '保修期(月)', 'Warranty (months)'),
    ('是否进口', '', '逻辑', 4, '是否進口', 'Imported'),
    ('资产照片', '', '图片', 4, '資產照片', 'Photo'),
    ('备注', '', '字符', 4, '備註', 'Remarks'),
    ('验收日期', '', '日期', 4, '驗收日期', 'Acceptance date'),
    ('年检费用', '', '数值', 4, '年檢費用', 'Annual inspection cost'),
    ('责任人', '', '核算项目', 4, '責任人', 'Person in charge'),
    ('资产条码', '', '字符', 4, '資產條碼', 'Asset barcode');

-- Which categories offer which user items (a category offers its ancestors' items too). Item 7 is
-- assigned to 02.01 and again to its child 02.01.001; item 5, a system item, is never offered.
INSERT INTO T_FaGroupItem (FGroupID, FFieldID) VALUES
    (6, 6), (11, 6), (13, 6),
    (7, 7), (8, 7),
    (6, 8),
    (1, 9), (11, 9),
    (4, 10),
    (14, 11),
    (12, 12),
    (15, 13),
    (6, 5);

-- ---------------------------------------------------------------------------------------------
-- Maintenance-bill items
-- ---------------------------------------------------------------------------------------------

INSERT INTO T_FaDeviceItemDefine (FID, FShowName, FShowName_Cht, FShowName_En, FType, FSize, FScale, FBasic, FGather, FMulti, FItemClassID, FFull) VALUES
    (1, '检修类型', '檢修類型', 'Maintenance type',  1, 40,  0, 0, 0, 0, 0, 1),
    (2, '检修费用', '檢修費用', 'Repair cost',       0, 18,  2, 0, 1, 0, 0, 0),
    (3, '完工日期', '完工日期', 'Completion date',   2, 0,   0, 0, 0, 0, 0, 0),
    (4, '检修人员', '檢修人員', 'Technician',        4, 0,   0, 0, 0, 0, 3, 0),
    (5, '是否停机', '是否停機', 'Downtime',          3, 0,   0, 0, 0, 0, 0, 0),
    (6, '故障描述', '故障描述', 'Fault description', 1, 255, 0, 1, 0, 0, 0, 0),
    (7, '验收人',   '驗收人',   'Accepted by',       4, 0,   0, 0, 0, 0, 3, 0);

ALTER TABLE T_FaDeviceItem ADD COLUMN F1 varchar(40) COLLATE tsql_ci;
COMMENT ON COLUMN T_FaDeviceItem.F1 IS 'F1';
ALTER TABLE T_FaDeviceItem ADD COLUMN F2 numeric(18,2);
COMMENT ON COLUMN T_FaDeviceItem.F2 IS 'F2';
ALTER TABLE T_FaDeviceItem ADD COLUMN F3 timestamp(3);
COMMENT ON COLUMN T_FaDeviceItem.F3 IS 'F3';
ALTER TABLE T_FaDeviceItem ADD COLUMN F4 integer;
COMMENT ON COLUMN T_FaDeviceItem.F4 IS 'F4';
ALTER TABLE T_FaDeviceItem ADD COLUMN F5 tsql_bit;
COMMENT ON COLUMN T_FaDeviceItem.F5 IS 'F5';
ALTER TABLE T_FaDeviceItem ADD COLUMN F6 varchar(255) COLLATE tsql_ci;
COMMENT ON COLUMN T_FaDeviceItem.F6 IS 'F6';
ALTER TABLE T_FaDeviceItem ADD COLUMN F7 integer;
COMMENT ON COLUMN T_FaDeviceItem.F7 IS 'F7';

INSERT INTO T_FaDeviceGroupItem (FGroupID, FFieldID) VALUES
    (6, 1), (6, 2), (11, 2), (7, 3), (11, 4), (8, 5), (6, 7);

-- ---------------------------------------------------------------------------------------------
-- Stored pictures (two small PNG images and an empty file)
-- ---------------------------------------------------------------------------------------------

INSERT INTO t_FaImage (FImageID, FImageName, FImage, FFileLength) VALUES
    (1, 'office_building.png', '\x89504E470D0A1A0A0000000D494844520000000400000004080200000026930929000000104944415478DA63D0885A00470CC47100D0031221A12C32B10000000049454E44AE426082'::bytea, 73),
    (2, 'sedan.png', '\x89504E470D0A1A0A0000000D494844520000000400000004080200000026930929000000104944415478DA633861A301470CC47100F1C312C1B4EDA9580000000049454E44AE426082'::bytea, 73),
    (3, 'placeholder.png', '\x'::bytea, 0);

-- ---------------------------------------------------------------------------------------------
-- Assets: cards with their custom values, balances of period 2024/5, changes, bills
-- ---------------------------------------------------------------------------------------------

INSERT INTO t_FACard (FAlterID, FAssetID, FAssetNumber, FAssetName, FGroupID, FYear, FPeriod, FDate, FNew, FQuantity, FPurAmountP, FDeprPolicyID) VALUES
    (1, 1, 'FA-0001', '数控车床CK6150', 8,  2024, 1, '2024-01-15 00:00:00', 0, 1, 186000.00, 1),
    (2, 2, 'FA-0002', '办公楼A座',      4,  2024, 1, '2024-01-02 00:00:00', 0, 1, 8600000.00, 1),
    (3, 3, 'FA-0003', '商务轿车',       12, 2024, 3, '2024-03-08 00:00:00', 1, 1, 268000.00, 1),
    (4, 4, 'FA-0004', '数据库服务器',   15, 2024, 4, '2024-04-20 00:00:00', 1, 2, 96000.00, 1),
    (5, 5, 'FA-0005', '桥式起重机',     9,  2024, 2, '2024-02-26 00:00:00', 0, 1, 420000.00, 1),
    (6, 6, 'FA-0006', '职工宿舍1号楼',  5,  2024, 1, '2024-01-02 00:00:00', 0, 1, 3200000.00, 1);

INSERT INTO T_FaCardItem (FAlterID, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14) VALUES
    (1, 'CK6150', '沈阳机床', '2023-10-12 00:00:00', 502, 203, 401, 24, 0, NULL, NULL, NULL, NULL, NULL, NULL),
    (2, NULL, NULL, NULL, 501, 201, NULL, NULL, NULL, 1, '主楼共六层，含地下车库', NULL, NULL, NULL, NULL),
    (3, 'GL8 ES', '上汽通用', '2023-12-01 00:00:00', 501, 201, 404, NULL, NULL, 2, NULL, NULL, 3200.00, NULL, NULL),
    (4, 'PowerEdge R750', '戴尔', '2024-02-15 00:00:00', 501, 206, 403, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    (5, 'QD20/5', '大连重工', '2023-11-30 00:00:00', 502, 204, 402, 12, 0, NULL, NULL, NULL, NULL, NULL, NULL),
    (6, NULL, NULL, NULL, 504, 201, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

INSERT INTO t_FABalCard (FBalID, FAssetID, FAssetNumber, FAssetName, FGroupID, FYear, FPeriod) VALUES
    (1, 1, 'FA-0001', '数控车床CK6150', 8,  2024, 5),
    (2, 2, 'FA-0002', '办公楼A座',      4,  2024, 5),
    (3, 3, 'FA-0003', '商务轿车',       12, 2024, 5),
    (4, 4, 'FA-0004', '数据库服务器',   15, 2024, 5),
    (5, 5, 'FA-0005', '桥式起重机',     9,  2024, 5),
    (6, 6, 'FA-0006', '职工宿舍1号楼',  5,  2024, 5);

-- Item 11 (acceptance date) is used by a balance card only.
INSERT INTO T_FaBalCardItem (FBalID, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14) VALUES
    (1, 'CK6150', '沈阳机床', '2023-10-12 00:00:00', 502, 203, 401, 24, 0, NULL, NULL, NULL, NULL, NULL, NULL),
    (2, NULL, NULL, NULL, 501, 201, NULL, NULL, NULL, 1, '主楼共六层，含地下车库', NULL, NULL, NULL, NULL),
    (3, 'GL8 ES', '上汽通用', '2023-12-01 00:00:00', 501, 201, 404, NULL, NULL, 2, NULL, NULL, 3200.00, NULL, NULL),
    (4, 'PowerEdge R750', '戴尔', '2024-02-15 00:00:00', 501, 206, 403, NULL, NULL, NULL, NULL, '2024-04-25 00:00:00', NULL, NULL, NULL),
    (5, 'QD20/5', '大连重工', '2023-11-30 00:00:00', 502, 204, 402, 12, 0, NULL, NULL, NULL, NULL, NULL, NULL),
    (6, NULL, NULL, NULL, 504, 201, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

INSERT INTO T_FABalance (FBalID, FAssetID, FYear, FPeriod, FDate, FNumP, FNumAlter, FOrgValue, FDepr) VALUES
    (1, 1, 2024, 5, '2024-05-31 00:00:00', 1, 0, 186000.00, 5890.00),
    (2, 2, 2024, 5, '2024-05-31 00:00:00', 1, 0, 8600000.00, 170208.33),
    (3, 3, 2024, 5, '2024-05-31 00:00:00', 1, 0, 268000.00, 5304.17),
    (4, 4, 2024, 5, '2024-05-31 00:00:00', 2, 0, 96000.00, 1552.00),
    (5, 5, 2024, 5, '2024-05-31 00:00:00', 1, 0, 420000.00, 9975.00),
    (6, 6, 2024, 5, '2024-05-31 00:00:00', 1, 0, 3200000.00, 63333.33);

INSERT INTO t_FABalPurchase (FBalID, FType, FPurAmountP, FPurAmount) VALUES
    (1, 1, 186000.00, 0), (2, 1, 8600000.00, 0), (3, 1, 268000.00, 0),
    (4, 1, 96000.00, 0), (4, 2, 1500.00, 0), (5, 1, 420000.00, 0), (6, 1, 3200000.00, 0);

INSERT INTO T_FAALTERMODE (FID, FNumber, FName, FParentID, FLevel, FDetail, FMode) VALUES
    (1, '01',    '增加',       0, 1, 0, 1),
    (2, '01.01', '购入',       1, 2, 1, 1),
    (3, '01.02', '自建',       1, 2, 1, 1),
    (4, '01.03', '投资者投入', 1, 2, 1, 1),
    (5, '02',    '减少',       0, 1, 0, 2),
    (6, '02.01', '出售',       5, 2, 1, 2),
    (7, '02.02', '报废',       5, 2, 1, 2),
    (8, '03',    '其他变动',   0, 1, 0, 3),
    (9, '03.01', '原值调整',   8, 2, 1, 3);

INSERT INTO t_FAAlter (FAlterID, FAssetID, FDate, FYear, FPeriod, FAlterModeID, FAMulAlterClassID, FExplanation) VALUES
    (1, 1, '2024-01-15 00:00:00', 2024, 1, 2, 0, '购入数控车床'),
    (2, 2, '2024-01-02 00:00:00', 2024, 1, 3, 0, '办公楼竣工转入'),
    (3, 3, '2024-03-08 00:00:00', 2024, 3, 2, 0, '购入商务用车'),
    (4, 4, '2024-04-20 00:00:00', 2024, 4, 2, 0, '购入服务器两台'),
    (5, 5, '2024-02-26 00:00:00', 2024, 2, 2, 0, '购入起重机'),
    (6, 6, '2024-01-02 00:00:00', 2024, 1, 3, 0, '宿舍楼竣工转入'),
    (7, 3, '2024-05-31 00:00:00', 2024, 5, 9, 0, '加装车载设备');

INSERT INTO t_FADeviceBill (FAlterID, FBillNo, FDate, FAssetID, FExplanation) VALUES
    (1, 'WX-2024-001', '2024-03-12 00:00:00', 1, '主轴异响检修'),
    (2, 'WX-2024-002', '2024-04-18 00:00:00', 5, '更换起升钢丝绳'),
    (3, 'WX-2024-003', '2024-05-09 00:00:00', 3, '定期保养');

INSERT INTO T_FaDeviceItem (FID, F1, F2, F3, F4, F5, F6, F7) VALUES
    (1, '大修', 12800.00, '2024-03-15 00:00:00', 302, 1, '主轴轴承磨损', NULL),
    (2, '小修', 3600.00, '2024-04-19 00:00:00', 303, NULL, '钢丝绳断股', NULL),
    (3, NULL, 860.00, NULL, 301, NULL, '更换机油及滤芯', NULL);

INSERT INTO t_faworkbook (FID, FNumber, FName, FLevel, FParentID, FDetail, FDescription, FDeprPolicyID, FDefault, FCoppy) VALUES
    (1, '01', '主账簿', 1, 0, 1, '按企业会计准则计提折旧', 1, 1, 0),
    (2, '02', '税务账簿', 1, 0, 1, '按税法规定计提折旧', 2, 0, 1);

-- ---------------------------------------------------------------------------------------------
-- General ledger: currencies, account groups, accounts
-- ---------------------------------------------------------------------------------------------

INSERT INTO t_Currency (FCurrencyID, FNumber, FName, FScale) VALUES
    (1, 'RMB', '人民币', 2), (2, 'USD', '美元', 2), (3, 'JPY', '日元', 0);

INSERT INTO t_AcctGroup (FGroupID, FNumber, FName, FClassID) VALUES
    (1, '1', '资产', 1), (2, '2', '负债', 2), (3, '4', '所有者权益', 4), (4, '5', '成本', 5), (5, '6', '损益', 6);

INSERT INTO t_Account (FAccountID, FNumber, FName, FGroupID, FParentID, FLevel, FDetail) VALUES
    (1, '1601', '固定资产', 1, 0, 1, 1),
    (2, '1602', '累计折旧', 1, 0, 1, 1),
    (3, '1604', '在建工程', 1, 0, 1, 1),
    (4, '5101', '制造费用', 4, 0, 1, 0),
    (5, '5101.01', '折旧费', 4, 4, 2, 1),
    (6, '6602', '管理费用', 5, 0, 1, 0),
    (7, '6602.01', '折旧费', 5, 6, 2, 1);

-- ---------------------------------------------------------------------------------------------
-- Accounting calendar (2023 to 2025, calendar months) and settings
-- ---------------------------------------------------------------------------------------------

INSERT INTO T_PeriodDate (FYear, FPeriod, FStartDate, FEndDate)
SELECT extract(year FROM m)::integer, extract(month FROM m)::integer, m, m + interval '1 month' - interval '1 day'
FROM generate_series(timestamp '2023-01-01', timestamp '2025-12-01', interval '1 month') AS m;

INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FDescription) VALUES
    ('Base', 'CompanyName', '华远精密机械有限公司', '公司名称'),
    ('FA', 'StartYear', '2024', '固定资产启用年度'),
    ('FA', 'StartPeriod', '1', '固定资产启用期间'),
    ('FA', 'CurrentYear', '2024', '固定资产当前年度'),
    ('FA', 'CurrentPeriod', '6', '固定资产当前期间'),
    ('FA', 'Closed', '1', '当前期间已结账'),
    ('FA', 'PeriodCount', '12', '固定资产每年期间数'),
    ('FA', 'DeprRateScale', '4', '折旧率小数位数'),
    ('GL', 'StartYear', '2023', '总账启用年度'),
    ('GL', 'StartPeriod', '1', '总账启用期间'),
    ('GL', 'CurrentYear', '2024', '总账当前年度'),
    ('GL', 'CurrentPeriod', '6', '总账当前期间'),
    ('GL', 'PeriodDates', '1', '会计期间按自然月划分');

-- ---------------------------------------------------------------------------------------------
-- Users: a clerk who may read custom items (object type 30, operation 2, mask 0x200000) but not
-- create, change or delete them
-- ---------------------------------------------------------------------------------------------

INSERT INTO t_User (FUserID, FName, FDescription, FAdministrator) VALUES (2, 'clerk', '资产核算员', 0);
INSERT INTO t_UserRight (FUserID, FObjectType, FOperation, FAccessMask) VALUES (2, 30, 2, 2097152);

-- Rows above were written with their identity values: the identities go on after the highest.
DO $$
DECLARE
    c record;
BEGIN
    FOR c IN SELECT a.attrelid::regclass AS tab, a.attname AS col
             FROM pg_attribute a JOIN pg_class r ON r.oid = a.attrelid
             WHERE a.attidentity <> '' AND r.relnamespace = current_schema()::regnamespace LOOP
        EXECUTE format('SELECT setval(pg_get_serial_sequence(%L, %L), coalesce(max(%I), 0) + 1, false) FROM %s',
                       c.tab, c.col, c.col, c.tab);
    END LOOP;
END
$$;
