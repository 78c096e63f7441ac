// Changing custom items through CardItemUpdate.Update and DeviceUpdate, called late-bound by
// ProgID on a fresh demo company: the value column types, the definition row, the formula row, the
// required-entry save of an item in use, and a database left as it was when a change fails.
//
// Demo items used here: card item 14 (资产条码, Varchar(40)) and 13 (责任人, Int) are on no card;
// card item 10 (备注) is on card 2; card item 11 (验收日期) is on balance card 4 only. Bill item 7
// (验收人) is on no bill; bill item 1 (检修类型, required) is on bill 1.
#include <gtest/gtest.h>

#include "ComponentCalls.h"
#include "CustomItemTables.h"
#include "ado/StatementTrace.h"
#include "automation/NamedValues.h"

using namespace automation;
using carditemtest::ColumnShape;
using carditemtest::ItemTablesSnapshot;
using carditemtest::kUpdate;
using carditemtest::Props;

namespace {

class ItemUpdateTest : public carditemtest::DemoCompanyTest {
  protected:
    void Update(std::string_view method, std::int32_t itemID, const Ref<NamedValues>& prop,
                std::string_view language = "CHS") {
        carditemtest::Call(kUpdate, method, {Variant(Dsn(language)), Variant(itemID), Variant(prop)});
    }
    ComError UpdateFails(std::string_view method, std::int32_t itemID, const Ref<NamedValues>& prop,
                         std::string_view language = "CHS") {
        return carditemtest::CallFails(kUpdate, method,
                                       {Variant(Dsn(language)), Variant(itemID), Variant(prop)});
    }
    std::vector<std::string> Rows(std::string_view tsql) const { return carditemtest::Rows(*db, tsql); }
};

TEST_F(ItemUpdateTest, CardItemNotInUseTakesNewNameTypeAndOptions) {
    auto prop = Props({{"FShowName", Variant("Vendor")},
                       {"FType", Variant(1)},
                       {"FSize", Variant(60)},
                       {"FFull", Variant(1)},
                       {"FShowName_En", Variant("Seller")}});
    ado::TraceScope trace;
    Update("Update", 14, prop);

    EXPECT_TRUE(
        carditemtest::SentInOrder(carditemtest::SentWithValues(trace),
                                  {"select count(*) From t_FACardItem where (not F14 Is Null) ",
                                   "select * from T_FACardItemDefine where FId = 14",
                                   "select Count(*) from T_FACardItemDefine where FShowName = ? <- Vendor",
                                   "Alter table T_FacardItem Alter column F14 Varchar(60)\r\nAlter Table "
                                   "T_FaBalcardItem Alter Column F14 "
                                   "Varchar(60)",
                                   "UPDATE T_FaCardItemDefine SET "
                                   "FShowName=?,FType=?,FSize=?,FFull=?,FShowName_Cht=?,FShowName_En=? WHERE "
                                   "FID=14 <- Vendor, 1, 60, 1, Vendor, Vendor",
                                   "Update T_Fadeprformulaitems set Fname=?,FDatatype='字符' Where Fname=? "
                                   "And Ftype=4 <- Vendor, 资产条码"}));

    EXPECT_EQ(Rows("select FName, FShowName, FShowName_Cht, FShowName_En, FType, FSize, FFull "
                   "from T_FaCardItemDefine where FID = 14"),
              (std::vector<std::string>{"F14|Vendor|Vendor|Vendor|1|60|1"}));
    EXPECT_EQ(ColumnShape(*db, "T_FaCardItem", "F14"), "200(60)");
    EXPECT_EQ(ColumnShape(*db, "T_FaBalCardItem", "F14"), "200(60)");
    EXPECT_EQ(Rows("select FName, FDataType from T_Fadeprformulaitems where FType = 4 and FName in "
                   "('Vendor', '资产条码')"),
              (std::vector<std::string>{"Vendor|字符"}));
    EXPECT_EQ(Rows("select FFunctionID, FKind, FDescription from t_Log"),
              (std::vector<std::string>{"C00207|5|修改卡片自定义项目:Vendor"}));
    // The caller's container keeps its own entries.
    EXPECT_EQ(prop->Count(), 5);
    EXPECT_EQ(prop->Value("FShowName_En").ToString(), "Seller");
    EXPECT_FALSE(prop->Lookup("FShowName_Cht"));
}

TEST_F(ItemUpdateTest, BillItemNotInUseKeepsLanguageColumnsAndHasNoFormulaRow) {
    const auto formulaRows = Rows("select * from T_Fadeprformulaitems order by FName, FType");
    // 备注 is a card item's name: bill items are checked against their own table only.
    ado::TraceScope trace;
    Update("DeviceUpdate", 7,
           Props({{"FShowName", Variant("备注")},
                  {"FType", Variant(0)},
                  {"FSize", Variant(10)},
                  {"FScale", Variant(2)},
                  {"FShowName_En", Variant("Remarks")}}));
    EXPECT_TRUE(
        carditemtest::SentInOrder(carditemtest::SentWithValues(trace),
                                  {"select count(*) From t_FADeviceItem where (not F7 Is Null) ",
                                   "select * from  T_FADeviceItemDefine  where FId = 7",
                                   "select Count(*) from T_FADeviceItemDefine  where FShowName = ? <- 备注",
                                   "Alter table T_FaDeviceItem Alter column F7 Decimal(10,2)"}));
    EXPECT_EQ(
        Rows("select FShowName, FShowName_Cht, FShowName_En, FType, FSize, FScale from T_FaDeviceItemDefine "
             "where FID = 7"),
        (std::vector<std::string>{"备注|驗收人|Accepted by|0|10|2"}));
    EXPECT_EQ(ColumnShape(*db, "T_FaDeviceItem", "F7"), "131(10,2)");
    EXPECT_EQ(Rows("select * from T_Fadeprformulaitems order by FName, FType"), formulaRows);
    EXPECT_EQ(Rows("select FDescription from t_Log"), (std::vector<std::string>{"修改单据自定义项目:备注"}));
}

TEST_F(ItemUpdateTest, ItemInUseSavesOnlyItsRequiredEntryOptionAndReportsIt) {
    struct Case {
        const char* method;
        std::int32_t item;
        const char* definitionTable;
        const char* saveStatement;
        const char* message;
        const char* source;
    } cases[] = {
        {"Update", 10, "T_FaCardItemDefine", "Update T_FacardItemDefine set FFull=? Where  FId = 10",
         "当前的项目在卡片自定义项目表中被使用,只有必录项的选项信息可以保存！",
         "DozUdCardItem.CardItemUpdate.Update"},
        {"DeviceUpdate", 1, "T_FaDeviceItemDefine", "Update T_FaDeviceItemDefine set FFull=? Where  FId = 1",
         "当前的项目在卡片自定义项目表中被使用,只有必录项的信息可以保存！",
         "DozUdCardItem.CardItemUpdate.DeviceUpdate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const std::string fullOfItem =
            std::string("select FFull from ") + c.definitionTable + " where FID = " + std::to_string(c.item);
        const std::int32_t full = db->Value(fullOfItem).ToInt32();
        const auto before = ItemTablesSnapshot(*db);

        // Without an FFull there is nothing to save: the call fails and nothing is kept.
        EXPECT_NE(UpdateFails(c.method, c.item, Props({{"FShowName", Variant("Renamed")}})).Number(), 0);
        EXPECT_EQ(ItemTablesSnapshot(*db), before);

        ado::TraceScope trace;
        const ComError e = UpdateFails(c.method, c.item,
                                       Props({{"FShowName", Variant("Renamed")},
                                              {"FType", Variant(1)},
                                              {"FSize", Variant(8)},
                                              {"FFull", Variant(1 - full)}}));
        EXPECT_EQ(e.Number(), 5);
        EXPECT_EQ(e.Source(), c.source);
        EXPECT_EQ(e.Description(), c.message);
        EXPECT_TRUE(
            carditemtest::SentInOrder(carditemtest::SentWithValues(trace),
                                      {c.saveStatement + std::string(" <- ") + std::to_string(1 - full)}));

        // The option change is committed; with it set back, everything is as it was: name, type,
        // value column, formula rows, the other items' options, no log entry.
        EXPECT_EQ(db->Value(fullOfItem).ToInt32(), 1 - full);
        db->Run(std::string("Update ") + c.definitionTable + " set FFull = " + std::to_string(full) +
                " where FID = " + std::to_string(c.item));
        EXPECT_EQ(ItemTablesSnapshot(*db), before);
    }
}

TEST_F(ItemUpdateTest, ItemUsedByBalanceCardsOnlyIsChangedAndKeepsItsValues) {
    const Variant value = db->Value("select F11 from T_FaBalCardItem where FBalID = 4");
    ASSERT_FALSE(value.IsNull());
    Update("Update", 11,
           Props({{"FShowName", Variant("Acceptance")}, {"FType", Variant(2)}, {"FFull", Variant(1)}}));
    EXPECT_EQ(Rows("select FShowName, FFull from T_FaCardItemDefine where FID = 11"),
              (std::vector<std::string>{"Acceptance|1"}));
    EXPECT_EQ(Rows("select FBalID from T_FaBalCardItem where F11 is not null"),
              (std::vector<std::string>{"4"}));
    EXPECT_EQ(db->Value("select F11 from T_FaBalCardItem where FBalID = 4"), value);
    EXPECT_EQ(ColumnShape(*db, "T_FaBalCardItem", "F11"), "135");
}

TEST_F(ItemUpdateTest, NameChecksRunOnlyWhenTheNameChanges) {
    // Unchanged: no existence count.
    {
        ado::TraceScope trace;
        Update("Update", 13,
               Props({{"FShowName", Variant("责任人")}, {"FType", Variant(4)}, {"FGather", Variant(1)}}));
        for (const std::string& sent : trace.SentTexts())
            EXPECT_EQ(sent.find("select Count(*)"), std::string::npos);
        EXPECT_EQ(db->Value("select FGather from T_FaCardItemDefine where FID = 13").ToInt32(), 1);
    }
    // A change of letter case is a change: the database compares texts without regard to case, so
    // the existence count finds the item itself and the name is refused.
    db->Run("Update T_FaCardItemDefine set FShowName = 'Keeper' where FID = 13");
    const auto before = ItemTablesSnapshot(*db);
    ado::TraceScope trace;
    const ComError e =
        UpdateFails("Update", 13, Props({{"FShowName", Variant("keeper")}, {"FType", Variant(4)}}));
    EXPECT_EQ(e.Description(), "显示名称'keeper'已经存在！");
    EXPECT_TRUE(
        carditemtest::SentInOrder(carditemtest::SentWithValues(trace),
                                  {"select Count(*) from T_FACardItemDefine where FShowName = ? <- keeper"}));
    EXPECT_EQ(ItemTablesSnapshot(*db), before);
}

// The formula row keeps the stored type name whoever changes the item; only the log speaks the
// caller's language.
TEST_F(ItemUpdateTest, FormulaRowKeepsTheStoredTypeNameInEveryLanguage) {
    struct Case {
        const char* language;
        const char* name;
        const char* typeName;
        const char* log;
    } cases[] = {
        {"CHS", "条码一", "字符", "修改卡片自定义项目:条码一"},
        {"CHT", "條碼二", "字符", "修改卡片自訂項目:條碼二"},
        {"EN", "Barcode three", "字符", "Changed card custom item:Barcode three"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Update("Update", 14,
               Props({{"FShowName", Variant(c.name)}, {"FType", Variant(1)}, {"FSize", Variant(40)}}),
               c.language);
        EXPECT_EQ(Rows("select FName, FDataType from T_Fadeprformulaitems where FType = 4 and FName = '" +
                       std::string(c.name) + "'"),
                  (std::vector<std::string>{std::string(c.name) + "|" + c.typeName}));
        EXPECT_EQ(Rows("select FDescription from t_Log order by FID desc").at(0), c.log);
    }
    // Without a formula row under the old name the change still succeeds.
    db->Run("Delete from T_Fadeprformulaitems where FType = 4 and FName = 'Barcode three'");
    Update("Update", 14,
           Props({{"FShowName", Variant("Barcode four")}, {"FType", Variant(1)}, {"FSize", Variant(40)}}));
    EXPECT_EQ(db->Value("select FShowName from T_FaCardItemDefine where FID = 14").ToString(),
              "Barcode four");
    EXPECT_TRUE(Rows("select FName from T_Fadeprformulaitems where FName like 'Barcode%'").empty());
}

TEST_F(ItemUpdateTest, FailedChangesLeaveTheDatabaseAsItWas) {
    // A value column whose definition is gone: the item is not in use, and then not found.
    db->Run("Alter Table T_FaCardItem Add F99 Int");
    auto text = [](const char* name) {
        return Props({{"FShowName", Variant(name)}, {"FType", Variant(1)}, {"FSize", Variant(40)}});
    };
    struct Case {
        const char* what;
        const char* method;
        std::int32_t item;
        Ref<NamedValues> prop;
        std::string language;
        std::int32_t number;      // 0: the database's error
        std::string description;  // checked when given
    } cases[] = {
        {"ID 0", "Update", 0, text("Zero"), "CHS", 5, "ID=0，ID错误！"},
        {"ID 0, English caller", "DeviceUpdate", 0, text("Zero"), "EN", 5, "ID=0: wrong ID!"},
        {"no definition", "Update", 99, text("Ghost"), "CHS", 5, "没有找到ID=99的自定义项目!"},
        {"no definition, English caller", "Update", 99, text("Ghost"), "EN", 5,
         "No custom item with ID=99 was found!"},
        {"card name taken", "Update", 14, text("备注"), "CHS", 5, "显示名称'备注'已经存在！"},
        {"bill name taken", "DeviceUpdate", 7, text("检修类型"), "CHS", 5, "显示名称'检修类型'已经存在！"},
        {"name taken, English caller", "Update", 14, text("备注"), "EN", 5,
         "The display name '备注' already exists!"},
        {"empty name", "Update", 14, text(""), "CHS", 5, "显示名称不能为空！"},
        {"empty bill item name", "DeviceUpdate", 7, text(""), "CHS", 5, "显示名称不能为空！"},
        {"type code outside 0..5", "Update", 14,
         Props({{"FShowName", Variant("Odd")}, {"FType", Variant(9)}}), "CHS", 0, ""},
        // Size and scale become part of the column declaration: only numbers get there.
        {"size that is no number", "Update", 14,
         Props({{"FShowName", Variant("Sized")}, {"FType", Variant(1)}, {"FSize", Variant("40) x")}}), "CHS",
         static_cast<std::int32_t>(0x80044044u), "Variable ='FSize'"},
        {"scale that is no number", "DeviceUpdate", 7,
         Props({{"FShowName", Variant("Scaled")},
                {"FType", Variant(0)},
                {"FSize", Variant(10)},
                {"FScale", Variant("2); drop table t_Log --")}}),
         "CHS", static_cast<std::int32_t>(0x80044044u), ""},
        // The builder refuses a display name longer than its column, after the column changed.
        {"name too long", "Update", 14,
         text("0123456789012345678901234567890123456789012345678901234567890123456789"
              "0123456789x"),
         "CHS", static_cast<std::int32_t>(0x80044046u), ""},
    };
    const auto before = ItemTablesSnapshot(*db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ado::TraceScope trace;
        const ComError e = UpdateFails(c.method, c.item, c.prop, c.language);
        if (c.number != 0) {
            EXPECT_EQ(e.Number(), c.number) << e.Description();
        } else {
            EXPECT_NE(e.Number(), 0);
        }
        if (!c.description.empty()) {
            EXPECT_EQ(e.Description(), c.description);
        }
        if (c.item == 0) {
            for (const std::string& sent : trace.SentTexts())
                EXPECT_EQ(sent.find(" From t_FA"), std::string::npos);
        }
        EXPECT_EQ(ItemTablesSnapshot(*db), before);
    }
    // Quotes in names reach the database as data.
    Update("Update", 14, text("It's"));
    EXPECT_EQ(Rows("select FName from T_Fadeprformulaitems where FType = 4 and FName like 'It%'"),
              (std::vector<std::string>{"It's"}));
}

}  // namespace
