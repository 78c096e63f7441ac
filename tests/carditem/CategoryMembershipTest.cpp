// Assigning custom items to asset categories and removing them, end to end on the demo company:
// which rows the calls leave, the statements they send, their refusals, and that a refusal
// leaves the database as it was.
//
// The demo's category tree: 02 机器设备 (6) > 02.01 通用设备 (7) > 02.01.001 金属切削机床 (8) and
// 02.01.002 起重设备 (9); 03 运输设备 (11) > 03.01 汽车 (12); 04.01 (14) > 04.01.001 服务器 (15).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ComponentCalls.h"
#include "CustomItemTables.h"
#include "ado/StatementTrace.h"
#include "automation/NamedValues.h"

using namespace automation;
using carditemtest::Call;
using carditemtest::CallFails;
using carditemtest::ComponentStatements;
using carditemtest::kUpdate;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The "Prop" container of the four methods.
Variant Prop(Variant groupId, Variant fieldId, std::string groupName, std::string showName,
             std::optional<std::string> otherId = std::nullopt) {
    // Builds a new container for each call under the key names the four methods read; "otherid" is
    // set only when a value is given, so a call without further categories leaves the key absent
    // rather than empty.
    auto prop = NamedValues::New();
    prop->SetValue("FGroupID", std::move(groupId));
    prop->SetValue("FFieldId", std::move(fieldId));
    prop->SetValue("FGroupName", Variant(std::move(groupName)));
    prop->SetValue("FShowName", Variant(std::move(showName)));
    if (otherId) prop->SetValue("otherid", Variant(*otherId));
    return Variant(ObjectRef(prop));
}

// Convenience form for whole-number ids with neutral names; tests that need an id given as text,
// as a fraction or as an injection attempt use the Variant form above instead.
Variant Prop(std::int32_t groupId, std::int32_t fieldId, std::string groupName = "类别",
             std::string showName = "项目", std::optional<std::string> otherId = std::nullopt) {
    return Prop(Variant(groupId), Variant(fieldId), std::move(groupName), std::move(showName),
                std::move(otherId));
}

// Whether `expected` were sent in this order, other statements between them allowed.
bool SentInOrder(const ado::TraceScope& trace, const std::vector<std::string>& expected) {
    // Each search resumes just past the previous match, so repeated expected texts need as many
    // separate occurrences in that order; the same removal text listed three times only matches if
    // it was sent three times.
    const auto sent = trace.SentTexts();
    auto at = sent.begin();
    for (const auto& text : expected) {
        at = std::find(at, sent.end(), text);
        if (at == sent.end()) return false;
        ++at;
    }
    return true;
}

// Each test gets its own freshly created demo company from DemoCompanyTest, so rows inserted or
// removed here never reach another test.
class CategoryMembershipTest : public carditemtest::DemoCompanyTest {
  protected:
    // The categories that a card item (or a maintenance-bill item) is assigned to, in Fid order.
    Rows Groups(std::int32_t fieldId, bool card = true) const {
        // Rows hold the ids as text, so expectations are written as {"6"}; `card` selects the card
        // table or the maintenance-bill table.
        return db->Rows(std::string("select FGroupID from ") +
                        (card ? "T_FaGroupItem" : "T_FaDeviceGroupItem") +
                        " where FFieldID = " + std::to_string(fieldId) + " order by FGroupID");
    }
    Rows AllAssignments() const {
        // Rows are tagged by table and ordered by tag, then FID, so comparing two snapshots shows
        // any row added, removed or renumbered in either table.
        return db->Rows(
            "select 'card', FID, FGroupID, FFieldID from T_FaGroupItem union all "
            "select 'bill', FID, FGroupID, FFieldID from T_FaDeviceGroupItem order by 1, 2");
    }
    // Ordered by FID so entries compare in the order they were written; an empty result means the
    // call wrote no log entry.
    Rows Log() const { return db->Rows("select FFunctionID, FKind, FDescription from t_Log order by FID"); }
};

// ---- CreateGroupItem / CreateDeviceGroupItem ----

TEST_F(CategoryMembershipTest, CreateAssignsTheFurtherCategoriesAfterClearingTheirDescendants) {
    // Item 14 is offered nowhere; 03.01 gets it first, so that assigning 03 must take it away again
    // before the batch gives it back explicitly.
    db->Run("Insert into T_FaGroupItem(FgroupId,FFieldId) values(12,14)");
    // Records every statement sent while the scope lives, including the platform's own.
    ado::TraceScope trace;
    // Main category 6 (02) with further categories 11 (03) and 12 (03.01) in "otherid".
    const Variant result = Call(kUpdate, "CreateGroupItem",
                                {Variant(Dsn()), Prop(6, 14, "机器设备", "资产条码", std::string("11,12"))});

    // Only one row for 12 remains: the one inserted beforehand was removed while 11 was processed,
    // and the batch added it again.
    EXPECT_EQ(Groups(14), (Rows{{"6"}, {"11"}, {"12"}}));
    // The returned value matches the highest FID after the batch, the value read by the final
    // "select Max(Fid)".
    EXPECT_EQ(result.ToInt32(), std::stoi(db->Scalar("select max(FID) from T_FaGroupItem")));
    // The removal text is identical for every category; only its bound parameters differ, which is
    // why the categories are told apart by parameters below.
    const std::string removal =
        "delete b from t_fagroup a,t_fagroupItem b,t_facardItemdefine c where a.fid=b.fgroupid and "
        "b.ffieldid=c.fid and c.fbasic=0  and a.Fnumber like ? escape '!' "
        "and convert(varbinary(max), substring(a.Fnumber, 1, ?)) = ? and b.FFieldId=14";
    // Main insert first; then, for each category, its number lookup and removal; then one batch of
    // inserts for the further categories joined by CRLF; finally the max lookup.
    EXPECT_TRUE(SentInOrder(trace, {
                                       "Insert into T_FaGroupItem(FgroupId,FFieldId) values(6,14)",
                                       "Select Fnumber From T_FaGroup where Fid=6",
                                       removal,
                                       "Select Fnumber From T_FaGroup where Fid=11",
                                       removal,
                                       "Select Fnumber From T_FaGroup where Fid=12",
                                       removal,
                                       "\r\nInsert into T_FaGroupItem(FgroupId,FFieldId) values(11,14)"
                                       "\r\nInsert into T_FaGroupItem(FgroupId,FFieldId) values(12,14)",
                                       "select Max(Fid) from T_FaGroupItem",
                                   }));
    // The LIKE prefixes are the categories' numbers.
    std::vector<std::string> patterns;
    // The first parameter of each removal is its LIKE pattern.
    for (const auto& statement : trace.Statements())
        if (statement.Sent == removal) patterns.push_back(statement.Parameters.at(0).ToString());
    // Each pattern is the category number plus ".%", so only descendants match; "03.%" matches
    // 03.01 (12), which is how the pre-inserted row was removed.
    EXPECT_EQ(patterns, (std::vector<std::string>{"02.%", "03.%", "03.01.%"}));
    // One log entry for the whole call, naming only the main category, even though two further
    // categories were assigned.
    EXPECT_EQ(Log(), (Rows{{"C00207", "5", "固定资产类别 机器设备 新增了自定义项目 资产条码''"}}));
}

// The first call removes item 7's rows under 02.01 and 02.01.001; the second leaves item 5's row
// under 02.01.001 because the removal only joins items whose definition has fbasic=0.
TEST_F(CategoryMembershipTest, CreateOnAParentTakesOverTheChildrensAssignmentsOfUserItemsOnly) {
    // Item 7 (user) is assigned to 02.01 and 02.01.001; system item 5 gets one under 02.01.
    db->Run("Insert into T_FaGroupItem(FgroupId,FFieldId) values(8,5)");
    Call(kUpdate, "CreateGroupItem", {Variant(Dsn()), Prop(6, 7)});
    Call(kUpdate, "CreateGroupItem", {Variant(Dsn()), Prop(7, 5)});

    EXPECT_EQ(Groups(7), (Rows{{"6"}}));
    // Category 8 survives under its parent 7 because item 5 is a system item.
    EXPECT_EQ(Groups(5), (Rows{{"6"}, {"7"}, {"8"}}));
}

TEST_F(CategoryMembershipTest, CreateIsRefusedWhereTheCategoryOrAnAncestorOffersTheItem) {
    // Snapshot taken before any call, so every refusal below must leave it unchanged.
    const Rows before = AllAssignments();
    struct Case {
        const char* method;
        std::int32_t group, field;
        const char* language;
        const char* message;
    };
    // Refused when the category itself or any ancestor already offers the item, for cards and for
    // bills alike; the message follows the descriptor's language.
    const Case cases[] = {
        {"CreateGroupItem", 6, 6, "CHS", "卡片类别已经包含了此自定义项目！"},  // the category itself
        {"CreateGroupItem", 9, 6, "CHS", "卡片类别已经包含了此自定义项目！"},  // its grandparent 02
        {"CreateGroupItem", 12, 9, "EN", "The card category already contains this custom item!"},
        {"CreateDeviceGroupItem", 8, 1, "CHS", "卡片类别已经包含了此自定义项目！"},  // bill item 1 under 02
    };
    for (const auto& c : cases) {
        // Each case uses its own descriptor language.
        const ComError e = CallFails(kUpdate, c.method, {Variant(Dsn(c.language)), Prop(c.group, c.field)});
        EXPECT_EQ(e.Number(), 5) << c.method << c.group;
        // Both create methods report this same source text.
        EXPECT_EQ(e.Source(), "DozUdCardItem.CardItemUpdate.CreateCreateGroupItem");
        EXPECT_EQ(e.Description(), c.message);
    }
    // No refused call leaves an assignment or a log entry.
    EXPECT_EQ(AllAssignments(), before);
    EXPECT_TRUE(Log().empty());
}

// The group id is deliberately not a number; getting the FFieldId message instead of a type error
// shows the field check runs first.
TEST_F(CategoryMembershipTest, FieldIdZeroIsRefusedBeforeTheCategoryIsLookedAt) {
    for (const char* method : {"CreateGroupItem", "CreateDeviceGroupItem"}) {
        ado::TraceScope trace;
        const ComError e = CallFails(
            kUpdate, method, {Variant(Dsn("EN")), Prop(Variant("no category"), Variant(0), "类别", "项目")});
        EXPECT_EQ(e.Number(), 5);
        EXPECT_EQ(e.Description(), "Field error: FFieldId=0");
        // Any statement naming T_FaGroup or T_FaGroupItem would mean a category was looked up or
        // written before the refusal.
        for (const auto& text : trace.SentTexts())
            EXPECT_EQ(text.find("T_FaGroup"), std::string::npos) << text;
    }
}

// No check that category 999 exists: the row is inserted and its FID returned.
TEST_F(CategoryMembershipTest, CreateInAMissingCategoryStillInsertsTheAssignment) {
    const Variant result = Call(kUpdate, "CreateGroupItem", {Variant(Dsn()), Prop(999, 14)});
    EXPECT_EQ(Groups(14), (Rows{{"999"}}));
    EXPECT_EQ(db->Scalar("select FID from T_FaGroupItem where FGroupID = 999"),
              std::to_string(result.ToInt32()));
}

// Malformed lists (non-number, empty entry, trailing comma, wrong separator, fraction) give 13; a
// value beyond the 32-bit range gives 6.
TEST_F(CategoryMembershipTest, AFaultyFurtherCategoryUndoesTheWholeCall) {
    const Rows before = AllAssignments();
    for (const char* otherId : {"11,x", "11,,12", "11,", "11;12", "11.5", "99999999999"}) {
        const ComError e =
            CallFails(kUpdate, "CreateGroupItem",
                      {Variant(Dsn()), Prop(6, 14, "机器设备", "资产条码", std::string(otherId))});
        EXPECT_EQ(e.Number(), std::string(otherId) == "99999999999" ? 6 : 13) << otherId;
        // Whatever the cause, the description names "otherid".
        EXPECT_NE(e.Description().find("otherid"), std::string::npos) << e.Description();
    }
    // The first insert and the removals ran before each failure; none of them remains.
    EXPECT_EQ(AllAssignments(), before);
    EXPECT_TRUE(Log().empty());
}

// "not read" would be a malformed list for CreateGroupItem; here it raises nothing.
TEST_F(CategoryMembershipTest, CreateDeviceGroupItemIgnoresFurtherCategories) {
    // Bill item 3 is assigned to 02.01; assigning it to 02 takes that over.
    ado::TraceScope trace;
    const Variant result =
        Call(kUpdate, "CreateDeviceGroupItem",
             {Variant(Dsn()), Prop(6, 3, "机器设备", "完工日期", std::string("not read"))});

    // Bill item 3's row under 02.01 was removed, leaving only 6.
    EXPECT_EQ(Groups(3, false), (Rows{{"6"}}));
    EXPECT_EQ(result.ToInt32(), std::stoi(db->Scalar("select max(FID) from T_FaDeviceGroupItem")));
    // No further-category lookups appear; the removal joins the device tables instead of the card
    // tables.
    EXPECT_TRUE(SentInOrder(
        trace, {
                   "Insert into T_FaDeviceGroupItem(FgroupId,FFieldId) values(6,3)",
                   "Select Fnumber From T_FaGroup where Fid=6",
                   "delete b from t_fagroup a,t_faDevicegroupItem b,t_faDeviceItemdefine c where "
                   "a.fid=b.fgroupid and b.ffieldid=c.fid and c.fbasic=0  and a.Fnumber like ? escape '!' "
                   "and convert(varbinary(max), substring(a.Fnumber, 1, ?)) = ? and b.FFieldId=3",
                   "select Max(Fid) from T_FaDeviceGroupItem",
               }));
    // The bill log entry uses its own wording, quoting names with doubled apostrophes.
    EXPECT_EQ(Log(),
              (Rows{{"C00207", "5", "设备检修的固定资产类别''机器设备''新增了自定义项目''完工日期''"}}));
}

// ---- DeleteGroupItem / DeleteDeviceGroupItem ----

TEST_F(CategoryMembershipTest, DeleteGroupItemChecksTheNamedCategoryThenRemoves) {
    // ComponentStatements drops the platform's statements, so the list below must match exactly,
    // not only in order.
    ado::TraceScope trace;
    Call(kUpdate, "DeleteGroupItem", {Variant(Dsn()), Prop(15, 13, "服务器", "责任人")});

    EXPECT_TRUE(Groups(13).empty());
    // Definition lookup, usage check on cards, then on balance cards, both filtered by category
    // name, then the delete.
    EXPECT_EQ(ComponentStatements(trace), (std::vector<std::string>{
                                              "select fname from t_facarditemdefine where FID=13",
                                              "select i.FAlterID from t_facarditem i \r\n"
                                              "join t_facard c on i.falterid=c.falterid \r\n"
                                              "join t_fagroup g on c.fgroupid=g.fid \r\n"
                                              "where g.fname=? and not i.F13 is null",
                                              "select i.FBalID from t_fabalcarditem i \r\n"
                                              "join t_fabalcard c on i.fbalid=c.fbalid \r\n"
                                              "join t_fagroup g on c.fgroupid=g.fid \r\n"
                                              "where g.fname=? and not i.F13 is null",
                                              "delete from T_FaGroupItem where FGroupID = 15 and FFieldid=13",
                                          }));
    // Both usage checks bind the category name, not the id, as their only parameter.
    for (const auto& statement : trace.Statements()) {
        if (statement.Sent.find("g.fname=?") != std::string::npos) {
            EXPECT_EQ(statement.Parameters, (std::vector<Variant>{Variant("服务器")}));
        }
    }
    EXPECT_EQ(Log(), (Rows{{"C00207", "5", "删除了固定资产类别 服务器 的自定义项目 责任人''"}}));
}

// Clearing F12 on balance card 3 leaves card 3 the only holder of item 12; the insert offers item
// 11 under 15 so it can be refused.
TEST_F(CategoryMembershipTest, DeleteGroupItemIsRefusedWhileTheItemIsInUse) {
    // Card 3 (汽车) alone holds item 12; balance card 4 (服务器) alone holds item 11.
    db->Run("update T_FaBalCardItem set F12 = NULL where FBalID = 3");
    db->Run("Insert into T_FaGroupItem(FgroupId,FFieldId) values(15,11)");
    const Rows before = AllAssignments();
    struct Case {
        std::int32_t group, field;
        const char* groupName;
        const char* language;
        const char* message;
    };
    // A value on a card, a value on a balance card, and an item with no definition are each
    // refused as in use.
    const Case cases[] = {
        {12, 12, "汽车", "CHS", "本类别下该项目已经使用，不能删除！"},  // a card's value
        {15, 11, "服务器", "EN",
         "The item is in use in this category and cannot be deleted!"},  // a balance card's
        {12, 99, "汽车", "CHT", "本類別下該項目已經使用，不能刪除！"},   // no definition
    };
    for (const auto& c : cases) {
        const ComError e = CallFails(kUpdate, "DeleteGroupItem",
                                     {Variant(Dsn(c.language)), Prop(c.group, c.field, c.groupName)});
        // Delete refusals use -1 and a source differing from the create methods'.
        EXPECT_EQ(e.Number(), -1) << c.field;
        EXPECT_EQ(e.Source(), "CardItemUpdate.DeleteGroupItem");
        EXPECT_EQ(e.Description(), c.message);
    }
    EXPECT_EQ(AllAssignments(), before);
    EXPECT_TRUE(Log().empty());
}

// Groups(6) ends empty, so the row for 12 inserted above is gone too, although 03.01's cards hold
// item 6 and the usage check named only 运输设备.
TEST_F(CategoryMembershipTest, DeleteGroupItemLooksOnlyAtTheNamedCategoryAndNotAtFurtherOnes) {
    // Item 6 has values on cards of 02.01.001, 02.01.002 and 03.01, never of 02 or 03 themselves.
    db->Run("Insert into T_FaGroupItem(FgroupId,FFieldId) values(12,6)");
    Call(kUpdate, "DeleteGroupItem", {Variant(Dsn()), Prop(6, 6, "机器设备")});
    Call(kUpdate, "DeleteGroupItem",
         {Variant(Dsn()), Prop(11, 6, "运输设备", "供应商", std::string("12,13"))});
    EXPECT_TRUE(Groups(6).empty());
}

// "x" in otherid raises no error; the bill delete does not read it.
TEST_F(CategoryMembershipTest, DeleteDeviceGroupItemRemovesAnUnusedItem) {
    ado::TraceScope trace;
    Call(kUpdate, "DeleteDeviceGroupItem",
         {Variant(Dsn()), Prop(6, 7, "机器设备", "验收人", std::string("x"))});

    EXPECT_TRUE(Groups(7, false).empty());
    // The usage check spans every bill with no category filter.
    EXPECT_EQ(ComponentStatements(trace),
              (std::vector<std::string>{
                  "select fname from t_faDeviceitemdefine where FID=7",
                  "select i.FID from t_faDeviceitem i \r\n"
                  "join t_FADeviceBill c on i.fid=c.falterid \r\n"
                  "where  not i.F7 is null",
                  "delete from T_FaDeviceGroupItem where FGroupID = 6 and FFieldid=7",
              }));
    // Bill deletes log under C00305, not C00207.
    EXPECT_EQ(Log(),
              (Rows{{"C00305", "5", "删除了设备检修中固定资产类别''机器设备''的自定义项目''验收人''"}}));
}

// Refused for a used item and for a missing one alike; neither removes a row.
TEST_F(CategoryMembershipTest, DeleteDeviceGroupItemIsRefusedWhileAnyBillHoldsAValue) {
    // Bill item 2 holds values on bills of assets outside 运输设备; a missing item counts as used.
    const Rows before = AllAssignments();
    for (const std::int32_t field : {2, 99}) {
        const ComError e =
            CallFails(kUpdate, "DeleteDeviceGroupItem", {Variant(Dsn("EN")), Prop(11, field, "运输设备")});
        EXPECT_EQ(e.Number(), -1);
        EXPECT_EQ(e.Source(), "CardItemUpdate.DeleteDeviceGroupItem");
        EXPECT_EQ(e.Description(), "The item is in use and cannot be deleted!");
    }
    EXPECT_EQ(AllAssignments(), before);
}

// ---- all four ----

TEST_F(CategoryMembershipTest, CallerTextsNeverChangeWhatTheStatementsDo) {
    // A category name with an apostrophe is a name like any other.
    Call(kUpdate, "DeleteGroupItem", {Variant(Dsn()), Prop(15, 13, "服务器' or '1'='1", "责任人")});
    EXPECT_TRUE(Groups(13).empty());
    EXPECT_EQ(Log().at(0).at(2), "删除了固定资产类别 服务器' or '1'='1 的自定义项目 责任人''");

    // Numbers must be numbers.
    const Rows before = AllAssignments();
    // Ids that are not whole numbers (extra SQL, a fraction) are refused with 13 before anything
    // is written.
    const std::pair<const char*, Variant> cases[] = {
        {"DeleteGroupItem", Prop(Variant("6 or 1=1"), Variant(6), "机器设备", "供应商")},
        {"DeleteDeviceGroupItem", Prop(Variant("6 or 1=1"), Variant(7), "机器设备", "验收人")},
        {"CreateGroupItem", Prop(Variant("6"), Variant("14) --"), "机器设备", "资产条码")},
        {"CreateDeviceGroupItem", Prop(Variant(6.5), Variant(7), "机器设备", "验收人")},
    };
    for (const auto& [method, prop] : cases) {
        const ComError e = CallFails(kUpdate, method, {Variant(Dsn()), prop});
        EXPECT_EQ(e.Number(), 13) << method;
    }
    EXPECT_EQ(AllAssignments(), before);
}

TEST_F(CategoryMembershipTest, TheFourMethodsNeedTheirRight) {
    const Rows before = AllAssignments();
    for (const char* method :
         {"CreateGroupItem", "CreateDeviceGroupItem", "DeleteGroupItem", "DeleteDeviceGroupItem"}) {
        // The clerk, user 2, lacks the right for all four methods; nothing is written or logged.
        const ComError e = CallFails(kUpdate, method, {Variant(Dsn("CHS", "clerk", 2)), Prop(15, 14)});
        EXPECT_EQ(e.Number(), E_ACCESSDENIED) << method;
    }
    EXPECT_EQ(AllAssignments(), before);
    EXPECT_TRUE(Log().empty());
}

TEST_F(CategoryMembershipTest, NoContainerIsAnUnsetObject) {
    const Rows before = AllAssignments();
    for (const char* method :
         {"CreateGroupItem", "CreateDeviceGroupItem", "DeleteGroupItem", "DeleteDeviceGroupItem"}) {
        // An unset object in place of the container raises errObjectNotSet.
        const ComError e = CallFails(kUpdate, method, {Variant(Dsn()), Variant(ObjectRef())});
        EXPECT_EQ(e.Number(), errObjectNotSet) << method;
    }
    EXPECT_EQ(AllAssignments(), before);
}

TEST_F(CategoryMembershipTest, NumbersGivenAsTextAreAccepted) {
    // Numeric text, even with a leading space, is converted and accepted.
    Call(kUpdate, "CreateGroupItem",
         {Variant(Dsn()), Prop(Variant("15"), Variant(" 14"), "服务器", "资产条码")});
    EXPECT_EQ(Groups(14), (Rows{{"15"}}));
}

}  // namespace
