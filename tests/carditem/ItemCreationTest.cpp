// Creating custom items through CardItemUpdate.Create and DeviceCreate, called late-bound by
// ProgID on a fresh demo company: the definition row, the value columns, the formula row, the log
// entry, and a database left as it was when a creation fails.
#include <gtest/gtest.h>

#include "ComponentCalls.h"
#include "CustomItemTables.h"
#include "ado/DataTypeEnum.h"
#include "ado/StatementTrace.h"
#include "automation/NamedValues.h"

using namespace automation;
using carditemtest::ColumnNames;
using carditemtest::ColumnShape;
using carditemtest::ItemTablesSnapshot;
using carditemtest::kUpdate;
using carditemtest::Props;
using carditemtest::Rows;

namespace {

// Expected Source of every number-5 refusal in FailedCreationsLeaveTheDatabaseAsItWas, including
// the DeviceCreate cases.
constexpr std::string_view kCreateSource = "DozUdCardItem.CardItemUpdate.Create";

class ItemCreationTest : public carditemtest::DemoCompanyTest {
  protected:
    std::int32_t Create(std::string_view method, const Ref<NamedValues>& prop,
                        std::string_view language = "CHS") {
        // Returns the new item's id as given by the method, converted to a 32-bit integer.
        return carditemtest::Call(kUpdate, method, {Variant(Dsn(language)), Variant(prop)}).ToInt32();
    }
    // Rows come back joined with "|" and NULL spelled out, as the expected strings below show.
    std::vector<std::string> Rows(std::string_view tsql) const { return carditemtest::Rows(*db, tsql); }
};

TEST_F(ItemCreationTest, CardItemGetsDefinitionValueColumnsFormulaRowAndLogEntry) {
    // Keys that are no described column (FID, FName) are not written, and the language columns
    // take the display name whatever the caller put under them.
    auto prop = Props({{"FShowName", Variant("Supplier")},
                       {"FType", Variant(1)},
                       {"FSize", Variant(40)},
                       {"FBasic", Variant(0)},
                       {"FFull", Variant(0)},
                       {"FShowName_Cht", Variant("供應商甲")},
                       {"FID", Variant(999)},
                       {"FName", Variant("F999")}});
    ado::TraceScope trace;
    // The value columns are named "F" plus the id, so an id of 15 gives F15.
    const std::int32_t id = Create("Create", prop);
    const std::string f = "F" + std::to_string(id);

    EXPECT_GT(id, 14);  // above every item the demo company has
    // The duplicate check must come before anything is written, and the definition row before the
    // columns. Values after "<-" are the bound parameters: both language columns get "Supplier",
    // not the caller's 供應商甲.
    EXPECT_TRUE(carditemtest::SentInOrder(
        carditemtest::SentWithValues(trace),
        {"select Count(*) from T_FACardItemDefine where FShowName = ? <- Supplier",
         "INSERT INTO T_FaCardItemDefine (FID,FShowName,FType,FSize,FBasic,FFull,FShowName_Cht,FShowName_En) "
         "VALUES (" +
             std::to_string(id) + ",?,?,?,?,?,?,?) <- Supplier, 1, 40, 0, 0, Supplier, Supplier",
         "Alter Table T_FaCardItem Add " + f + " Varchar(40)",
         "Alter Table T_FaBalCardItem Add " + f + " Varchar(40)",
         "Insert into T_Fadeprformulaitems Values(?,'','字符',4,?,?) <- Supplier, Supplier, Supplier"}));

    EXPECT_EQ(
        Rows("select FID, FName, FShowName, FShowName_Cht, FShowName_En, FType, FSize, FBasic, FFull "
             "from T_FaCardItemDefine where FShowName = 'Supplier'"),
        (std::vector<std::string>{std::to_string(id) + "|" + f + "|Supplier|Supplier|Supplier|1|40|0|0"}));
    // The caller's FID of 999 was not used as the key.
    EXPECT_TRUE(Rows("select FID from T_FaCardItemDefine where FID = 999").empty());
    // Type 1 with size 40 gives the same shape on the card table and the balance table.
    EXPECT_EQ(ColumnShape(*db, "T_FaCardItem", f), "200(40)");
    EXPECT_EQ(ColumnShape(*db, "T_FaBalCardItem", f), "200(40)");
    // Formula row for type 1: empty expression, data type 字符, FType 4, and the name in every
    // language column.
    EXPECT_EQ(
        Rows("select FName, FExpression, FDataType, FType, FName_Cht, FName_En from T_Fadeprformulaitems "
             "where FName = 'Supplier'"),
        (std::vector<std::string>{"Supplier||字符|4|Supplier|Supplier"}));
    // Exactly one log row: function C00207, kind 5, with the new name.
    EXPECT_EQ(Rows("select FFunctionID, FKind, FDescription from t_Log"),
              (std::vector<std::string>{"C00207|5|新建卡片自定义项目:Supplier"}));

    // The caller's container keeps its own entries.
    EXPECT_EQ(prop->Count(), 8);
    EXPECT_EQ(prop->Value("FShowName_Cht").ToString(), "供應商甲");
    EXPECT_FALSE(prop->Lookup("FShowName_En"));
}

TEST_F(ItemCreationTest, EachTypeCodeGivesItsColumnTypeAndFormulaTypeName) {
    struct Case {
        std::int32_t type;
        std::int32_t size, scale;
        const char* shape;  // as the data-access layer reports the column
        const char* formulaType;
    } cases[] = {
        {0, 18, 2, "131(18,2)", "数值"}, {1, 60, 0, "200(60)", "字符"}, {2, 0, 0, "135", "日期"},
        {3, 0, 0, "11", "逻辑"},         {4, 0, 0, "3", "核算项目"},    {5, 0, 0, "3", "图片"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each type gets its own name, so the duplicate check never refuses a later case.
        const std::string name = "Type " + std::to_string(c.type);
        const std::int32_t id = Create("Create", Props({{"FShowName", Variant(name)},
                                                        {"FType", Variant(c.type)},
                                                        {"FSize", Variant(c.size)},
                                                        {"FScale", Variant(c.scale)}}));
        const std::string f = "F" + std::to_string(id);
        EXPECT_EQ(ColumnShape(*db, "T_FaCardItem", f), c.shape);
        EXPECT_EQ(ColumnShape(*db, "T_FaBalCardItem", f), c.shape);
        EXPECT_EQ(
            Rows("select FDataType from T_Fadeprformulaitems where FType = 4 and FName = '" + name + "'"),
            (std::vector<std::string>{c.formulaType}));
    }
}

TEST_F(ItemCreationTest, BillItemHasItsOwnTableAndNeitherLanguageColumnsNorFormulaRow) {
    // Taken before the bill creation, so that the card tables and formula rows can be shown to be
    // unchanged.
    const auto cardColumns = ColumnNames(*db, "T_FaCardItem");
    const auto balanceColumns = ColumnNames(*db, "T_FaBalCardItem");
    const auto formulaRows = Rows("select * from T_Fadeprformulaitems order by FName, FType");

    // 供应商 is a card item's name: the bill items are checked against their own table only.
    ado::TraceScope trace;
    const std::int32_t id = Create("DeviceCreate", Props({{"FShowName", Variant("供应商")},
                                                          {"FType", Variant(0)},
                                                          {"FSize", Variant(12)},
                                                          {"FScale", Variant(3)},
                                                          {"FShowName_Cht", Variant("供應商")},
                                                          {"FShowName_En", Variant("Supplier")}}));
    const std::string f = "F" + std::to_string(id);
    EXPECT_TRUE(
        carditemtest::SentInOrder(carditemtest::SentWithValues(trace),
                                  {"select Count(*) from T_FADeviceItemDefine  where FShowName = ? <- 供应商",
                                   "Alter Table T_FaDeviceItem Add " + f + " Decimal(12,3)"}));

    // Above bill item 7, the highest bill item in the demo.
    EXPECT_GT(id, 7);
    // The bill definition leaves both language columns NULL, although the caller gave values for
    // them.
    EXPECT_EQ(Rows("select FName, FShowName, FShowName_Cht, FShowName_En, FType, FSize, FScale "
                   "from T_FaDeviceItemDefine where FID = " +
                   std::to_string(id)),
              (std::vector<std::string>{f + "|供应商|NULL|NULL|0|12|3"}));
    EXPECT_EQ(ColumnShape(*db, "T_FaDeviceItem", f), "131(12,3)");
    EXPECT_EQ(ColumnNames(*db, "T_FaCardItem"), cardColumns);
    EXPECT_EQ(ColumnNames(*db, "T_FaBalCardItem"), balanceColumns);
    EXPECT_EQ(Rows("select * from T_Fadeprformulaitems order by FName, FType"), formulaRows);
    // A bill item's creation is logged with the card text.
    EXPECT_EQ(Rows("select FFunctionID, FKind, FDescription from t_Log"),
              (std::vector<std::string>{"C00207|5|新建卡片自定义项目:供应商"}));

    // The other way round: a card item may take a bill item's name.
    EXPECT_GT(Create("Create", Props({{"FShowName", Variant("检修类型")}, {"FType", Variant(2)}})), 14);
}

TEST_F(ItemCreationTest, NamesWithQuotesAreStoredAsGiven) {
    const std::string name = "O'Brien's tag";
    const std::int32_t id = Create("Create", Props({{"FShowName", Variant(name)}, {"FType", Variant(4)}}));
    // Both quotes are stored unchanged in the English language column.
    EXPECT_EQ(
        db->Value("select FShowName_En from T_FaCardItemDefine where FID = " + std::to_string(id)).ToString(),
        name);
    // A prefix match avoids quoting the name in the test's own query.
    EXPECT_EQ(Rows("select FName, FDataType from T_Fadeprformulaitems where FType = 4 and FName like 'O%'"),
              (std::vector<std::string>{name + "|核算项目"}));
    // The quoted name is found again by the next creation.
    const ComError again = carditemtest::CallFails(
        kUpdate, "Create",
        {Variant(Dsn()), Variant(Props({{"FShowName", Variant(name)}, {"FType", Variant(4)}}))});
    // The duplicate check finds the quoted name again and quotes it back in the message.
    EXPECT_EQ(again.Description(), "名称为'" + name + "'的自定义项目已经存在！");
}

TEST_F(ItemCreationTest, FailedCreationsLeaveTheDatabaseAsItWas) {
    const std::string tooLong(81, 'x');
    struct Case {
        const char* what;
        const char* method;
        Ref<NamedValues> prop;
        std::string language;
        std::string user;
        std::int32_t number;      // 0: the database's error
        std::string description;  // checked when given
    } cases[] = {
        {"empty name", "Create", Props({{"FShowName", Variant("")}, {"FType", Variant(1)}}), "CHS", "admin",
         5, "显示名称不能为空！"},
        {"empty bill item name", "DeviceCreate", Props({{"FShowName", Variant("")}}), "CHS", "admin", 5,
         "显示名称不能为空！"},
        {"card name taken", "Create", Props({{"FShowName", Variant("规格型号")}, {"FType", Variant(1)}}),
         "CHS", "admin", 5, "名称为'规格型号'的自定义项目已经存在！"},
        {"bill name taken", "DeviceCreate",
         Props({{"FShowName", Variant("检修类型")}, {"FType", Variant(1)}}), "CHS", "admin", 5,
         "名称为'检修类型'的自定义项目已经存在！"},
        {"name taken, English caller", "Create",
         Props({{"FShowName", Variant("规格型号")}, {"FType", Variant(1)}}), "EN", "admin", 5,
         "A custom item named '规格型号' already exists!"},
        {"empty name, Traditional Chinese caller", "Create", Props({{"FShowName", Variant("")}}), "CHT",
         "admin", 5, "顯示名稱不能為空！"},
        // The builder refuses a display name longer than its column.
        {"name too long", "Create", Props({{"FShowName", Variant(tooLong)}, {"FType", Variant(1)}}), "CHS",
         "admin", static_cast<std::int32_t>(0x80044046u), ""},
        {"size not a number", "Create",
         Props({{"FShowName", Variant("Sized")}, {"FType", Variant(1)}, {"FSize", Variant("40) x")}}), "CHS",
         "admin", static_cast<std::int32_t>(0x80044044u), ""},
        // The database refuses the column after the definition row went in; that row goes too.
        {"type code outside 0..5", "Create",
         Props({{"FShowName", Variant("Untyped")}, {"FType", Variant(9)}}), "CHS", "admin", 0, ""},
        {"text without size", "DeviceCreate",
         Props({{"FShowName", Variant("Unsized")}, {"FType", Variant(1)}}), "CHS", "admin", 0, ""},
        {"clerk may not create", "Create", Props({{"FShowName", Variant("Clerk's")}, {"FType", Variant(1)}}),
         "CHS", "clerk", E_ACCESSDENIED, ""},
    };
    // Only the item tables are compared, once before the first case, so each failure must leave
    // them exactly as they were.
    const auto before = ItemTablesSnapshot(*db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ComError e = carditemtest::CallFails(
            kUpdate, c.method,
            {Variant(Dsn(c.language, c.user, c.user == "admin" ? 1 : 2)), Variant(c.prop)});
        // Number 0 accepts any nonzero error, because the database's own refusal varies by
        // backend.
        if (c.number != 0) {
            EXPECT_EQ(e.Number(), c.number) << e.Description();
        } else {
            EXPECT_NE(e.Number(), 0);
        }
        if (c.number == 5) {
            EXPECT_EQ(e.Source(), kCreateSource);
        }
        if (!c.description.empty()) {
            EXPECT_EQ(e.Description(), c.description);
        }
        // For the database refusals, the definition row was inserted before the column failed, so
        // equality here proves that the row was removed again.
        EXPECT_EQ(ItemTablesSnapshot(*db), before);
    }
}

// A Prop that is no NamedValues: read through its default member and copied through Clone.
class PropObject final : public Object {
  public:
    // values_ answers the default member and clone_ is handed back unchanged by Clone, even when
    // it is no object.
    explicit PropObject(Ref<NamedValues> values, Variant clone)
        : values_(std::move(values)), clone_(std::move(clone)) {}
    std::string_view TypeName() const override { return "PropObject"; }
    const DispatchTable& Dispatch() const override {
        // Built once on first use and shared by every instance. The entry with the empty name is
        // the default member, taking one Name argument.
        static const DispatchTable table = [] {
            DispatchTable t;
            t.Get<PropObject>(
                "", {{"Name"}}, +[](PropObject& s, Args& a) { return s.values_->Value(a[0].ToString()); });
            t.Method<PropObject>(
                "Clone", {}, +[](PropObject& s, Args&) { return s.clone_; });
            return t;
        }();
        return table;
    }

  private:
    Ref<NamedValues> values_;
    Variant clone_;
};

TEST_F(ItemCreationTest, PropIsAnyObjectWhoseCloneIsANamedValues) {
    // The display name is read from the object itself, the columns from its clone.
    auto clone = Props({{"FShowName", Variant("From clone")}, {"FType", Variant(3)}});
    // The object and its clone hold different names, so the stored row and the log show which one
    // each part used.
    auto prop = std::make_shared<PropObject>(Props({{"FShowName", Variant("From object")}}), Variant(clone));
    const std::int32_t id =
        carditemtest::Call(kUpdate, "DeviceCreate", {Variant(Dsn()), Variant(prop)}).ToInt32();
    // The definition row takes its name and type 3 from the clone.
    EXPECT_EQ(Rows("select FShowName, FType from T_FaDeviceItemDefine where FID = " + std::to_string(id)),
              (std::vector<std::string>{"From clone|3"}));
    // The log takes the name read through the object's default member.
    EXPECT_EQ(Rows("select FDescription from t_Log"),
              (std::vector<std::string>{"新建卡片自定义项目:From object"}));

    const auto before = ItemTablesSnapshot(*db);
    auto notAContainer = std::make_shared<PropObject>(Props({{"FShowName", Variant("Other")}}), Variant(42));
    // A clone of 42 is no NamedValues and gives DISP_E_TYPEMISMATCH; a null prop gives
    // errObjectNotSet. Neither writes anything, as the snapshot shows.
    EXPECT_EQ(carditemtest::CallFails(kUpdate, "Create", {Variant(Dsn()), Variant(notAContainer)}).Number(),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(carditemtest::CallFails(kUpdate, "Create", {Variant(Dsn()), Variant(nullptr)}).Number(),
              errObjectNotSet);
    EXPECT_EQ(ItemTablesSnapshot(*db), before);
}

}  // namespace
