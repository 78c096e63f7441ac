// Deleting custom items end to end on the demo company: the columns, rows and log entry a
// deletion removes or writes, the statements it sends, its refusals, and that a refusal (even one
// after the columns were dropped) leaves the database as it was.
//
// Demo items used here: card item 14 资产条码 (unused), 13 责任人 (assigned to 服务器 only),
// 10 备注 (values on card and balance card 2), 11 验收日期 (a value on balance card 4 only);
// bill items 7 验收人 (assigned to 机器设备, no values) and 2 检修费用 (values on bills).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ComponentCalls.h"
#include "CustomItemTables.h"
#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "ado/StatementTrace.h"

using namespace automation;
using carditemtest::Call;
using carditemtest::CallFails;
using carditemtest::ComponentStatements;
using carditemtest::kUpdate;

namespace {

using Rows = std::vector<std::vector<std::string>>;

class ItemDeletionTest : public carditemtest::DemoCompanyTest {
  protected:
    // The columns of a table as the data-access layer sees them.
    std::vector<std::string> Columns(const std::string& table) const {
        auto rs = ado::Recordset::New();
        rs->Open(Variant("select * from " + table + " where 1=2"), Variant(db->Open()));
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < rs->Fields()->Count(); ++i)
            names.push_back(rs->Fields()->Item(Variant(i))->Name());
        rs->Close();
        return names;
    }
    bool HasColumn(const std::string& table, const std::string& column) const {
        const auto names = Columns(table);
        return std::find(names.begin(), names.end(), column) != names.end();
    }
    // What a deletion may change: value columns, definitions, formula rows, assignments, the log.
    Rows State() const {
        Rows state{Columns("T_FaCardItem"), Columns("T_FaBalCardItem"), Columns("T_FaDeviceItem")};
        for (const char* sql : {
                 "select 'card', FID, FShowName from T_FaCardItemDefine union all "
                 "select 'bill', FID, FShowName from T_FaDeviceItemDefine order by 1, 2",
                 "select FName, FType from T_Fadeprformulaitems order by 1, 2",
                 "select 'card', FGroupID, FFieldID from T_FaGroupItem union all "
                 "select 'bill', FGroupID, FFieldID from T_FaDeviceGroupItem order by 1, 2, 3",
                 "select count(*) from t_Log",
             }) {
            for (auto& row : db->Rows(sql)) state.push_back(row);
        }
        return state;
    }
    Rows Log() const { return db->Rows("select FFunctionID, FKind, FDescription from t_Log order by FID"); }
};

// ---- DeleteCardItem ----

TEST_F(ItemDeletionTest, DeleteCardItemDropsItsColumnsAndRows) {
    ado::TraceScope trace;
    Call(kUpdate, "DeleteCardItem", {Variant(Dsn()), Variant(14)});

    EXPECT_EQ(ComponentStatements(trace), (std::vector<std::string>{
                                              "select count(*) from t_fagroupItem where FFieldId=14",
                                              "select count(*) From T_FacardItem where not F14 Is Null",
                                              "Select count(*) From T_FaBalcardItem where not F14 is Null",
                                              "Alter Table T_FaCardItem Drop Column F14",
                                              "Alter Table T_FaBalCardItem Drop Column F14",
                                              "Select Fshowname from T_FaCardItemDefine where Fid=14",
                                              "delete from T_FaCardItemDefine where FID = 14",
                                              "Delete t_Fadeprformulaitems where Fname=? And Ftype=4",
                                          }));
    for (const auto& statement : trace.Statements()) {
        if (statement.Sent.starts_with("Delete t_Fadeprformulaitems")) {
            EXPECT_EQ(statement.Parameters, (std::vector<Variant>{Variant("资产条码")}));
        }
    }
    EXPECT_FALSE(HasColumn("T_FaCardItem", "F14"));
    EXPECT_FALSE(HasColumn("T_FaBalCardItem", "F14"));
    EXPECT_TRUE(HasColumn("T_FaCardItem", "F13"));
    EXPECT_EQ(db->Scalar("select count(*) from T_FaCardItemDefine where FID = 14"), "0");
    EXPECT_EQ(db->Scalar("select count(*) from T_Fadeprformulaitems where FName = '资产条码'"), "0");
    // The other items' rows and values stay.
    EXPECT_EQ(db->Scalar("select count(*) from T_Fadeprformulaitems where FType = 4"), "13");
    EXPECT_EQ(db->Scalar("select F1 from T_FaCardItem where FAlterID = 1"), "CK6150");
    EXPECT_EQ(Log(), (Rows{{"C00207", "5", "删除卡片自定义项目:资产条码"}}));
}

TEST_F(ItemDeletionTest, DeleteCardItemIsRefusedWhileTheItemIsUsed) {
    // Without their assignments, items 10 and 11 are used by values only.
    db->Run("delete from T_FaGroupItem where FFieldID in (10, 11)");
    const Rows before = State();
    struct Case {
        std::int32_t item;
        const char* language;
        const char* message;
    };
    const Case cases[] = {
        {13, "CHS", "当前的自定义项目在类别项目对照表中被使用！"},
        {13, "EN", "The custom item is used in the category-item table!"},
        {10, "CHS", "当前的项目在自定义卡片项目表中被使用！"},
        {11, "CHS", "当前的项目在自定义卡片项目状况表中被使用！"},
        {11, "CHT", "當前的項目在自訂卡片項目狀況表中被使用！"},
    };
    for (const auto& c : cases) {
        const ComError e = CallFails(kUpdate, "DeleteCardItem", {Variant(Dsn(c.language)), Variant(c.item)});
        EXPECT_EQ(e.Number(), 5) << c.item;
        EXPECT_EQ(e.Source(), "DozUdCardItem.CardItemUpdate.DeleteCardItem");
        EXPECT_EQ(e.Description(), c.message);
    }
    EXPECT_EQ(State(), before);
}

TEST_F(ItemDeletionTest, AMissingDefinitionTakesTheDroppedColumnsBack) {
    db->Run("Alter Table T_FaCardItem Add F15 Varchar(10)");
    db->Run("Alter Table T_FaBalCardItem Add F15 Varchar(10)");
    const Rows before = State();

    const ComError e = CallFails(kUpdate, "DeleteCardItem", {Variant(Dsn("EN")), Variant(15)});
    EXPECT_EQ(e.Number(), 5);
    EXPECT_EQ(e.Description(), "ID=15: custom item not found!");
    EXPECT_TRUE(HasColumn("T_FaCardItem", "F15"));
    EXPECT_TRUE(HasColumn("T_FaBalCardItem", "F15"));
    EXPECT_EQ(State(), before);
}

TEST_F(ItemDeletionTest, AnItemWithoutColumnsGetsTheDatabasesError) {
    const Rows before = State();
    const ComError e = CallFails(kUpdate, "DeleteCardItem", {Variant(Dsn()), Variant(99)});
    EXPECT_NE(e.Number(), 5);
    EXPECT_EQ(e.Source(), db->ErrorSource());
    EXPECT_EQ(State(), before);
}

// ---- DeleteDeviceItem ----

TEST_F(ItemDeletionTest, DeleteDeviceItemKeepsTheAssignments) {
    ado::TraceScope trace;
    Call(kUpdate, "DeleteDeviceItem", {Variant(Dsn()), Variant("7")});

    EXPECT_EQ(ComponentStatements(trace), (std::vector<std::string>{
                                              "select count(*) From t_FADeviceItem where (not F7 Is Null) ",
                                              "Alter Table t_FADeviceItem Drop Column F7",
                                              "Select Fshowname from t_FADeviceItemDefine where Fid=7",
                                              "delete from t_FADeviceItemDefine where FID = 7",
                                          }));
    EXPECT_FALSE(HasColumn("T_FaDeviceItem", "F7"));
    EXPECT_TRUE(HasColumn("T_FaDeviceItem", "F6"));
    EXPECT_EQ(db->Scalar("select count(*) from T_FaDeviceItemDefine where FID = 7"), "0");
    EXPECT_EQ(db->Scalar("select count(*) from T_FaDeviceGroupItem where FFieldID = 7"), "1");
    EXPECT_EQ(Log(), (Rows{{"C00207", "5", "删除单据自定义项目:验收人"}}));
}

TEST_F(ItemDeletionTest, DeleteDeviceItemRefusals) {
    db->Run("Alter Table T_FaDeviceItem Add F8 Int");
    const Rows before = State();
    struct Case {
        Variant item;
        std::int32_t number;
        const char* description;  // empty: not checked
    };
    const Case cases[] = {
        {Variant(2), 5, "The item is used in the bill custom item table!"},
        {Variant(8), 5, "ID=8: custom item not found!"},  // after the column was dropped
        {Variant("7 Is Null) or (1=1"), 13, ""},
        {Variant(7.5), 13, ""},
    };
    for (const auto& c : cases) {
        const ComError e = CallFails(kUpdate, "DeleteDeviceItem", {Variant(Dsn("EN")), c.item});
        EXPECT_EQ(e.Number(), c.number) << c.item.ToString();
        EXPECT_EQ(e.Source(), "DozUdCardItem.CardItemUpdate.DeleteCardItem");
        if (*c.description) {
            EXPECT_EQ(e.Description(), c.description);
        }
    }
    EXPECT_EQ(State(), before);
}

// ---- both, and Delete ----

TEST_F(ItemDeletionTest, DeletionsNeedTheDeleteRight) {
    const Rows before = State();
    for (const char* method : {"DeleteCardItem", "DeleteDeviceItem"}) {
        const ComError e = CallFails(kUpdate, method, {Variant(Dsn("CHS", "clerk", 2)), Variant(14)});
        EXPECT_EQ(e.Number(), E_ACCESSDENIED) << method;
    }
    EXPECT_EQ(State(), before);
}

TEST_F(ItemDeletionTest, DeleteChangesNothing) {
    const Rows before = State();
    for (const std::int32_t group : {0, 6, 999}) Call(kUpdate, "Delete", {Variant(Dsn()), Variant(group)});
    EXPECT_EQ(State(), before);
}

}  // namespace
