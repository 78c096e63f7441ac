// The select-list entries and joins that read custom item values in report queries, written for
// the demo company's items and run in queries on the run's backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallerDataSource.h"
#include "ComponentCalls.h"
#include "CustomItemTables.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "ado/StatementTrace.h"
#include "automation/ComError.h"
#include "ledger/ItemColumnProjection.h"

using automation::ComError;
using automation::Variant;

namespace {

class ItemColumnProjectionTest : public carditemtest::DemoCompanyTest {
  protected:
    struct Fragments {
        std::string fields;
        std::string joins;
        std::string keys = "caller's keys";
    };

    Fragments FieldSql(const std::string& alias, bool card, bool withImage) const {
        Fragments f;
        dozud::GetItemFieldSql(ledgertest::CallerDataSource(Dsn()), f.fields, f.joins, alias, &f.keys, card,
                               withImage);
        return f;
    }
    std::vector<std::string> Rows(const std::string& tsql) const { return carditemtest::Rows(*db, tsql); }
};

// The queries a trace saw, without the settings of new connections.
std::vector<std::string> Queries(const ado::TraceScope& trace) {
    std::vector<std::string> queries;
    for (const std::string& sent : trace.SentTexts())
        if (sent.rfind("select ", 0) == 0) queries.push_back(sent);
    return queries;
}

// The demo's user-defined card items in FName order: F10 text, F11 date, F12 decimal(18,2),
// F13 linked to class 3, F14 text, F6 linked to class 4, F7 decimal(10,0), F8 bit, F9 picture.
TEST_F(ItemColumnProjectionTest, CardItemsGiveEntriesJoinsAndKeysByKindInNameOrder) {
    const Fragments f = FieldSql("I.", /*card=*/true, /*withImage=*/false);
    EXPECT_EQ(f.fields,
              "F10_FName=I.F10,\r\n"
              "F11_FName=I.F11,\r\n"
              "F12_FName=convert(numeric(18,2),I.F12),\r\n"
              "F13_ID=isnull(I.F13,''),F13_FName=isnull(F13.FName,''),F13_FNumber=isnull(F13.FNumber,''),\r\n"
              "F14_FName=I.F14,\r\n"
              "F6_ID=isnull(I.F6,''),F6_FName=isnull(F6.FName,''),F6_FNumber=isnull(F6.FNumber,''),\r\n"
              "F7_FName=convert(numeric(18,2),I.F7),\r\n"
              "F8_FName=I.F8,\r\n"
              "F9_ID=F9.FImageID,F9.FImageName F9_FName,F9_FNumber=F9.FImageName,");
    EXPECT_EQ(f.joins,
              " Left Join t_Item F13 on I.F13=F13.FItemID and F13.FItemClassID=3\r\n"
              " Left Join t_Item F6 on I.F6=F6.FItemID and F6.FItemClassID=4\r\n"
              " Left Join t_FaImage F9 on I.F9=F9.FImageID \r\n");
    EXPECT_EQ(f.keys, "F13_ID,F13_FNumber,F6_ID,F6_FNumber,F9_ID,F9_FNumber,");
}

TEST_F(ItemColumnProjectionTest, CardFragmentsReadLinkedNamesPicturesAndValues) {
    const Fragments f = FieldSql("I.", /*card=*/true, /*withImage=*/true);
    EXPECT_NE(f.fields.find("F9_FData=F9.FImage,"), std::string::npos);
    // The fragments as the caller places them: in the select list and after the value table.
    auto direct = ado::Recordset::New();
    direct->Open(Variant("select I.FAlterID, " + f.fields + " 0 as FEnd from T_FaCardItem I " + f.joins),
                 Variant(db->Open()));
    EXPECT_EQ(direct->RecordCount(), 6);
    EXPECT_EQ(direct->Fields()->Count(), 1 + 1 + 1 + 1 + 3 + 1 + 3 + 1 + 1 + 4 + 1);
    direct->Close();
    // Linked items give number and name, or 0 and empty text for no value; pictures their name;
    // decimals come as numeric(18,2).
    EXPECT_EQ(
        Rows(
            "select I.FAlterID, F6_ID, F6_FNumber, F6_FName, F13_ID, F13_FName, F9_ID, F9_FName, F9_FNumber, "
            "F12_FName, F10_FName from (select I.FAlterID, " +
            f.fields + " 0 as FEnd from T_FaCardItem I " + f.joins + ") I order by I.FAlterID"),
        (std::vector<std::string>{
            "1|401|01|华东机电设备有限公司|0||NULL|NULL|NULL|NULL|NULL",
            "2|0|||0||1|office_building.png|office_building.png|NULL|主楼共六层，含地下车库",
            "3|404|04|顺达汽车销售服务公司|0||2|sedan.png|sedan.png|3200|NULL",
            "4|403|03|蓝天电脑科技有限公司|0||NULL|NULL|NULL|NULL|NULL",
            "5|402|02|北方重工集团|0||NULL|NULL|NULL|NULL|NULL",
            "6|0|||0||NULL|NULL|NULL|NULL|NULL",
        }));
    EXPECT_EQ(Rows("select datalength(F9_FData) from (select I.FAlterID, " + f.fields +
                   " 0 as FEnd from T_FaCardItem I " + f.joins + ") I where I.FAlterID=2"),
              std::vector<std::string>{"73"});
}

TEST_F(ItemColumnProjectionTest, OnlyThePrefixIDotProbesBalanceCardTypes) {
    for (const std::string alias : {"c.", "i.", ""}) {
        SCOPED_TRACE("alias '" + alias + "'");
        ado::TraceScope trace;
        const Fragments f = FieldSql(alias, /*card=*/true, /*withImage=*/false);
        EXPECT_NE(f.fields.find("F12_FName=" + alias + "F12,\r\nF13_ID"), std::string::npos) << f.fields;
        EXPECT_NE(f.fields.find("F7_FName=" + alias + "F7,\r\n"), std::string::npos) << f.fields;
        EXPECT_EQ(Queries(trace), std::vector<std::string>{
                                      "select * from t_facarditemdefine where  fbasic=0 order by fname"});
    }
    ado::TraceScope trace;
    FieldSql("I.", /*card=*/true, /*withImage=*/false);
    // One probe per plain value item: F10, F11, F12, F14, F7, F8.
    const std::vector<std::string> queries = Queries(trace);
    EXPECT_EQ(queries.size(), 7u);
    EXPECT_EQ(queries.at(1), "select F10 from t_FABalCardItem where 1=2 ");
}

// Bill items: pictures are recognised among card items only, so a type-5 bill item is a plain
// value; the bill's decimals stay unconverted under an alias other than I.
TEST_F(ItemColumnProjectionTest, BillItemsKnowNoPictures) {
    db->Run("update T_FaDeviceItemDefine set FType=5 where FID=5");
    const Fragments f = FieldSql("d.", /*card=*/false, /*withImage=*/true);
    EXPECT_EQ(f.fields,
              "F1_FName=d.F1,\r\n"
              "F2_FName=d.F2,\r\n"
              "F3_FName=d.F3,\r\n"
              "F4_ID=isnull(d.F4,''),F4_FName=isnull(F4.FName,''),F4_FNumber=isnull(F4.FNumber,''),\r\n"
              "F5_FName=d.F5,\r\n"
              "F7_ID=isnull(d.F7,''),F7_FName=isnull(F7.FName,''),F7_FNumber=isnull(F7.FNumber,''),\r\n");
    EXPECT_EQ(f.joins,
              " Left Join t_Item F4 on d.F4=F4.FItemID and F4.FItemClassID=3\r\n"
              " Left Join t_Item F7 on d.F7=F7.FItemID and F7.FItemClassID=3\r\n");
    EXPECT_EQ(f.keys, "F4_ID,F4_FNumber,F7_ID,F7_FNumber,");
    EXPECT_NO_THROW(Rows("select d.FID, " + f.fields + " 0 as FEnd from T_FaDeviceItem d " + f.joins));
}

TEST_F(ItemColumnProjectionTest, ItemClassDecidesBeforePictureType) {
    db->Run("update T_FaCardItemDefine set FItemClassID=2 where FID=9");
    const Fragments f = FieldSql("I.", /*card=*/true, /*withImage=*/true);
    EXPECT_NE(f.fields.find(
                  "F9_ID=isnull(I.F9,''),F9_FName=isnull(F9.FName,''),F9_FNumber=isnull(F9.FNumber,''),\r\n"),
              std::string::npos);
    EXPECT_EQ(f.fields.find("FImage"), std::string::npos);
    EXPECT_NE(f.joins.find(" Left Join t_Item F9 on I.F9=F9.FItemID and F9.FItemClassID=2\r\n"),
              std::string::npos);
}

TEST_F(ItemColumnProjectionTest, NoUserItemLeavesFragmentsEmptyAndKeysAsTheyWere) {
    db->Run("update T_FaCardItemDefine set FBasic=1");
    db->Run("update T_FaDeviceItemDefine set FBasic=1");
    for (const bool card : {true, false}) {
        Fragments f;
        f.fields = "old fields";
        f.joins = "old joins";
        dozud::GetItemFieldSql(ledgertest::CallerDataSource(Dsn()), f.fields, f.joins, "I.", &f.keys, card,
                               true);
        EXPECT_EQ(f.fields, "");
        EXPECT_EQ(f.joins, "");
        EXPECT_EQ(f.keys, "caller's keys");
        dozud::GetItemLevelSql(ledgertest::CallerDataSource(Dsn()), f.fields, f.joins, "T.");
        EXPECT_EQ(f.fields + f.joins, "");
    }
    std::string fields;
    std::string joins;
    EXPECT_NO_THROW(dozud::GetItemFieldSql(ledgertest::CallerDataSource(Dsn()), fields, joins, "I.", nullptr,
                                           true, false));
}

// A plain card item without a balance-card column makes the probe fail under the prefix I.; the
// database's error reaches the caller.
TEST_F(ItemColumnProjectionTest, ProbeOfAMissingBalanceColumnFails) {
    db->Run("insert into T_FaCardItemDefine (FID, FShowName, FType, FBasic) values (50, 'x', 1, 0)");
    db->Run("alter table T_FaCardItem add F50 Varchar(20)");
    Fragments f;
    EXPECT_THROW(dozud::GetItemFieldSql(ledgertest::CallerDataSource(Dsn()), f.fields, f.joins, "I.", &f.keys,
                                        true, false),
                 ComError);
    EXPECT_EQ(f.keys, "caller's keys");
    EXPECT_NE(FieldSql("c.", true, false).fields.find("F50_FName=c.F50,"), std::string::npos);
}

// Names reach the fragments only as plain identifiers: a value column named otherwise or an alias
// that is not a name followed by "." is refused with error 5 and no fragment.
TEST_F(ItemColumnProjectionTest, RefusesNamesThatAreNotPlain) {
    struct Case {
        const char* fname;  // FName given to card item 6, or nullptr to keep it
        const char* alias;
    };
    const Case cases[] = {
        {"F6 from t_User--", "I."},         {"F6''x", "I."},  // the names "F6 from t_User--" and "F6'x"
                                                              // {"select", "I."}, {nullptr, "I"},
        {nullptr, "I.;drop table t_Item;"}, {nullptr, ".I."}, {nullptr, "(I)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fname ? c.fname : "-") + " / " + c.alias);
        db->Run("update T_FaCardItemDefine set FName='F6' where FID=6");
        if (c.fname)
            db->Run(std::string("update T_FaCardItemDefine set FName='") + c.fname + "' where FID=6");
        for (const bool level : {false, true}) {
            Fragments f;
            f.fields = "old";
            try {
                if (level)
                    dozud::GetItemLevelSql(ledgertest::CallerDataSource(Dsn()), f.fields, f.joins, c.alias);
                else
                    dozud::GetItemFieldSql(ledgertest::CallerDataSource(Dsn()), f.fields, f.joins, c.alias,
                                           &f.keys, true, false);
                ADD_FAILURE() << "accepted";
            } catch (const ComError& e) {
                EXPECT_EQ(e.Number(), 5);
                EXPECT_NE(e.Description().find("is not a plain SQL name"), std::string::npos)
                    << e.Description();
            }
            EXPECT_EQ(f.fields, "");
            EXPECT_EQ(f.keys, "caller's keys");
        }
    }
}

// Levels of the linked items for a grouped query over a derived table of GetItemFieldSql's
// columns.
TEST_F(ItemColumnProjectionTest, LevelEntriesGroupOverTheDerivedTable) {
    std::string fields;
    std::string joins;
    dozud::GetItemLevelSql(ledgertest::CallerDataSource(Dsn()), fields, joins, "T.");
    EXPECT_EQ(fields, "F13_FNameLvl=isnull(max(F13.FLevel),1),\r\nF6_FNameLvl=isnull(max(F6.FLevel),1),\r\n");
    EXPECT_EQ(
        joins,
        " Left Join t_Item F13 on T.F13_ID=F13.FItemID\r\n Left Join t_Item F6 on T.F6_ID=F6.FItemID\r\n");

    // Link the user item F13 to departments, whose items have levels 1 and 2, and group cards
    // 1-2 (levels 2 and 1) apart from cards 3-6 (no department: level 1 by default).
    db->Run("update T_FaCardItemDefine set FItemClassID=2 where FID=13");
    db->Run("update T_FaCardItem set F13=203 where FAlterID=1");
    db->Run("update T_FaCardItem set F13=201 where FAlterID=2");
    const Fragments f = FieldSql("I.", /*card=*/true, /*withImage=*/false);
    EXPECT_EQ(Rows("select T.FPart, " + fields +
                   " count(*) as FCount from (select case when I.FAlterID<3 then 1 "
                   "else 2 end as FPart, " +
                   f.fields + " 0 as FEnd from T_FaCardItem I " + f.joins + ") T " + joins +
                   " group by T.FPart order by T.FPart"),
              (std::vector<std::string>{"1|2|1|2", "2|1|1|4"}));
}

}  // namespace
