// Changing the type of a card item whose values only balance cards hold, through
// CardItemUpdate.Update called late-bound on a fresh demo company: such an item passes the in-use
// check, so the value columns are changed, and their values must convert as the server converts
// them. A change that the server refuses, or a value that does not fit, fails the call and leaves
// the database as it was (the card table's column, changed first, included); a legal change keeps
// the values.
//
// Demo items used here: card item 11 (验收日期, Datetime) holds a value on balance card 4 only;
// card items 13 (责任人, Int) and 14 (资产条码, Varchar(40)) are on no card.
#include <gtest/gtest.h>

#include "ComponentCalls.h"
#include "CustomItemTables.h"
#include "automation/NamedValues.h"

using namespace automation;
using carditemtest::ColumnShape;
using carditemtest::ItemTablesSnapshot;
using carditemtest::kUpdate;
using carditemtest::Props;

namespace {

class TypeChangeTest : public carditemtest::DemoCompanyTest {
  protected:
    std::vector<std::string> Rows(std::string_view tsql) const { return carditemtest::Rows(*db, tsql); }
};

TEST_F(TypeChangeTest, ChangeThatDoesNotConvertFailsLeavingEverything) {
    db->Run("update T_FaBalCardItem set F14 = 'BC-2024-0001' where FBalID = 4");
    ASSERT_EQ(Rows("select FBalID from T_FaBalCardItem where F11 is not null"),
              (std::vector<std::string>{"4"}));
    ASSERT_EQ(Rows("select count(*) from T_FaCardItem where F11 is not null or F14 is not null"),
              (std::vector<std::string>{"0"}));
    struct Case {
        const char* what;
        std::int32_t item;
        Ref<NamedValues> prop;
        const char* message;  // a part of the error's description
    } cases[] = {
        {"date to logical", 11, Props({{"FShowName", Variant("验收日期")}, {"FType", Variant(3)}}),
         "cannot change from datetime to bit"},
        {"date to number", 11,
         Props({{"FShowName", Variant("验收日期")},
                {"FType", Variant(0)},
                {"FSize", Variant(18)},
                {"FScale", Variant(2)}}),
         "cannot change from datetime to decimal(18,2)"},
        {"text that no longer fits", 14,
         Props({{"FShowName", Variant("资产条码")}, {"FType", Variant(1)}, {"FSize", Variant(5)}}),
         "String or binary data would be truncated: the value 'BC-2024-0001'"},
    };
    const auto before = ItemTablesSnapshot(*db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ComError e =
            carditemtest::CallFails(kUpdate, "Update", {Variant(Dsn()), Variant(c.item), Variant(c.prop)});
        EXPECT_NE(e.Number(), 0);
        EXPECT_NE(e.Description().find(c.message), std::string::npos) << e.Description();
        EXPECT_EQ(ItemTablesSnapshot(*db), before);
    }
    EXPECT_EQ(ColumnShape(*db, "T_FaBalCardItem", "F11"), "135");
    EXPECT_EQ(ColumnShape(*db, "T_FaCardItem", "F14"), "200(40)");
}

TEST_F(TypeChangeTest, LegalChangesKeepTheBalanceCardsValues) {
    db->Run("update T_FaBalCardItem set F13 = 7, F14 = 'BC-2024-0001' where FBalID = 4");
    carditemtest::Call(kUpdate, "Update",
                       {Variant(Dsn()), Variant(std::int32_t{13}),
                        Variant(Props({{"FShowName", Variant("责任人")},
                                       {"FType", Variant(0)},
                                       {"FSize", Variant(10)},
                                       {"FScale", Variant(2)}}))});
    carditemtest::Call(
        kUpdate, "Update",
        {Variant(Dsn()), Variant(std::int32_t{14}),
         Variant(
             Props({{"FShowName", Variant("资产条码")}, {"FType", Variant(1)}, {"FSize", Variant(60)}}))});
    for (const char* table : {"T_FaCardItem", "T_FaBalCardItem"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(ColumnShape(*db, table, "F13"), "131(10,2)");
        EXPECT_EQ(ColumnShape(*db, table, "F14"), "200(60)");
    }
    EXPECT_EQ(Rows("select FBalID, F13, F14 from T_FaBalCardItem where F13 is not null or F14 is not null"),
              (std::vector<std::string>{"4|7|BC-2024-0001"}));
    EXPECT_EQ(Rows("select FType, FSize, FScale from T_FaCardItemDefine where FID in (13, 14) order by FID"),
              (std::vector<std::string>{"0|10|2", "1|60|0"}));
}

}  // namespace
