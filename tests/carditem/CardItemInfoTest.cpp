// The read methods of CardItemInfo, end to end: activated by ProgID through the registration
// file, over a small fixture database, with the statements held through the statement trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Parameters.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "ado/StatementTrace.h"
#include "automation/NamedValues.h"
#include "automation/ValueList.h"
#include "complus/Activation.h"
#include "host/DatabaseSetup.h"
#include "ComponentCalls.h"

using namespace automation;

namespace {

// Shares one scratch database across the suite. Item classes 1 and 2 are of kind 1 and class 3 of
// kind 2. Definitions 1 and 4 are basic. Definitions 2 and 3 belong to classes 1 and 2, and
// definition 5 points at a class 99 that does not exist. Groups 01, 01.02 and 01.02.003 form a
// chain by number prefix, and group 5's number holds a quote.
class CardItemInfoTest : public testing::Test {
protected:
    // Creates the schema without demo rows, inserts the fixture rows below over one direct
    // connection, then stores two images through parameters.
    static void SetUpTestSuite() {
        database_ = std::make_unique<testsupport::ScratchDatabase>();
        connect_ = database_->ConnectString();
        host::CreateSuiteDatabase(connect_, /*demo=*/false);
        auto cn = ado::Connection::New();
        cn->Open(connect_);
        for (const char* sql : {
                 "INSERT INTO T_ItemClass (FItemClassID, FNumber, FName, FName_Cht, FName_En, FType) VALUES "
                 "(1, '001', '客户', '客戶', 'Customer', 1)",
                 "INSERT INTO T_ItemClass (FItemClassID, FNumber, FName, FName_Cht, FName_En, FType) VALUES "
                 "(2, '002', '部门', '部門', 'Department', 1)",
                 "INSERT INTO T_ItemClass (FItemClassID, FNumber, FName, FName_Cht, FName_En, FType) VALUES "
                 "(3, '003', '币别', '幣別', 'Currency', 2)",
                 "INSERT INTO T_FaCardItemDefine (FID, FShowName, FShowName_Cht, FShowName_En, FType, FSize, FBasic,"
                 " FItemClassID) VALUES (1, '规格型号', '規格型號', 'Model', 1, 80, 1, 0)",
                 "INSERT INTO T_FaCardItemDefine (FID, FShowName, FShowName_Cht, FShowName_En, FType, FSize, FBasic,"
                 " FItemClassID) VALUES (2, '客户', '客戶', 'Customer', 4, 0, 0, 1)",
                 "INSERT INTO T_FaCardItemDefine (FID, FShowName, FShowName_Cht, FShowName_En, FType, FSize, FBasic,"
                 " FItemClassID) VALUES (3, '使用部门', '使用部門', 'Department', 4, 0, 0, 2)",
                 "INSERT INTO T_FaCardItemDefine (FID, FShowName, FShowName_Cht, FShowName_En, FType, FSize, FBasic,"
                 " FItemClassID) VALUES (4, '存放地点', '存放地點', 'Location', 1, 40, 1, 0)",
                 "INSERT INTO T_FaCardItemDefine (FID, FShowName, FShowName_Cht, FShowName_En, FType, FSize, FBasic,"
                 " FItemClassID) VALUES (5, '孤项', '孤項', 'Orphan', 1, 10, 0, 99)",
                 "INSERT INTO T_FaDeviceItemDefine (FID, FShowName, FType, FSize, FBasic, FItemClassID) VALUES "
                 "(1, '检修类型', 1, 40, 0, 1)",
                 "INSERT INTO T_FaGroup (FID, FNumber, FName) VALUES (1, '01', '房屋')",
                 "INSERT INTO T_FaGroup (FID, FNumber, FName) VALUES (2, '01.02', '非生产用房')",
                 "INSERT INTO T_FaGroup (FID, FNumber, FName) VALUES (3, '01.02.003', '仓库')",
                 "INSERT INTO T_FaGroup (FID, FNumber, FName) VALUES (4, '02', '机器设备')",
                 "INSERT INTO T_FaGroup (FID, FNumber, FName) VALUES (5, '0''5', '引号类别')",
                 "INSERT INTO T_FaGroupItem (FGroupID, FFieldID) VALUES (1, 2)",
                 "INSERT INTO T_FaGroupItem (FGroupID, FFieldID) VALUES (2, 2)",
                 "INSERT INTO T_FaGroupItem (FGroupID, FFieldID) VALUES (3, 3)",
                 "INSERT INTO T_FaGroupItem (FGroupID, FFieldID) VALUES (1, 4)",
                 "INSERT INTO T_FaGroupItem (FGroupID, FFieldID) VALUES (1, 5)",
                 "INSERT INTO T_FaGroupItem (FGroupID, FFieldID) VALUES (5, 2)",
                 "INSERT INTO T_FaDeviceGroupItem (FGroupID, FFieldID) VALUES (2, 1)",
                 "INSERT INTO t_User (FUserID, FName, FAdministrator) VALUES (5, 'nobody', 0)",
             }) {
            cn->Execute(sql);
        }
        // Image 1 holds 1000 bytes of i*7 truncated to 8 bits, the same pattern StoredFiles
        // rebuilds to compare. Image 2 holds no bytes at all.
        std::vector<std::uint8_t> bytes(1000);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        StoreImage(*cn, 1, bytes);
        StoreImage(*cn, 2, {});
        cn->Close();
    }
    // Binds the values as parameters so the bytes go as adLongVarBinary and FFileLength records
    // their count. The bytes are moved into the parameter's value.
    static void StoreImage(ado::Connection& cn, std::int32_t id, std::vector<std::uint8_t> bytes) {
        auto command = ado::Command::New();
        // shared_from_this needs cn to be owned by a shared pointer, as the one from
        // Connection::New is in SetUpTestSuite.
        command->SetActiveConnection(Variant(cn.shared_from_this()));
        command->SetCommandText("INSERT INTO t_FaImage (FImageID, FImageName, FImage, FFileLength) VALUES (?, 'a.png', ?, ?)");
        const auto size = static_cast<std::int32_t>(bytes.size());
        command->Parameters()->Append(Variant(ado::Command::CreateParameter("", ado::adInteger, ado::adParamInput, 0, Variant(id))));
        command->Parameters()->Append(Variant(ado::Command::CreateParameter("", ado::adLongVarBinary, ado::adParamInput,
                                                                             size, Variant(ByteArray{0, std::move(bytes)}))));
        command->Parameters()->Append(Variant(ado::Command::CreateParameter("", ado::adInteger, ado::adParamInput, 0, Variant(size))));
        command->Execute();
    }

    // Releases the suite's scratch database after the last test.
    static void TearDownTestSuite() {
        database_.reset();
    }

    // User id 1 is used for admin and 5 for anyone else, matching the t_User row inserted for
    // 'nobody'.
    static std::string Dsn(const std::string& language = "CHS", const std::string& user = "admin") {
        return carditemtest::Descriptor(*database_, language, user, user == "admin" ? 1 : 5);
    }

    // A late-bound call on a new CardItemInfo, as a client makes it; by-reference parameters
    // come back in `args`.
    static Variant Call(std::string_view method, Args& args) { return carditemtest::Call(carditemtest::kInfo, method, args); }
    // Lets a braced argument list be passed when the by-reference results are not needed. The
    // named rvalue binds to the lvalue overload.
    static Variant Call(std::string_view method, Args&& args) { return Call(method, args); }
    // Expects the late-bound call to raise and returns the error it raised.
    static ComError CallFails(std::string_view method, Args args) {
        return carditemtest::CallFails(carditemtest::kInfo, method, std::move(args));
    }

    // Reads one key from each NamedValues row of a ValueList, in list order. The lists spell their
    // key differently (FID, FId, FItemClassID), so the caller names it.
    static std::vector<std::int32_t> Ids(const Variant& list, const char* key = "FID") {
        std::vector<std::int32_t> ids;
        for (const Variant& row : list.As<ValueList>()->Items()) ids.push_back(row.As<NamedValues>()->Value(key).ToInt32());
        return ids;
    }

    // A null recordset gives an empty vector. The ids are sorted because the tests do not fix the
    // recordset's row order.
    static std::vector<std::int32_t> RecordsetIds(const Variant& result) {
        std::vector<std::int32_t> ids;
        auto rs = result.As<ado::Recordset>();
        if (!rs) return ids;
        for (; !rs->Eof(); rs->MoveNext()) ids.push_back(rs->Fields()->Item(Variant("FID"))->Value().ToInt32());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Compares whole statement texts exactly, spacing and letter case included, against what was
    // sent while the trace was alive.
    static bool Sent(const ado::TraceScope& trace, const std::string& text) {
        auto sent = trace.SentTexts();
        return std::find(sent.begin(), sent.end(), text) != sent.end();
    }

    // Both are static so every test in the suite reaches the one database created in
    // SetUpTestSuite.
    static inline std::string connect_;
    static inline std::unique_ptr<testsupport::ScratchDatabase> database_;
};

TEST_F(CardItemInfoTest, GetListReadsSystemItemsAndWhatTheCategoryChainOffers) {
    // Records the statements sent from here to the end of the test, so the exact queries can be
    // checked below.
    ado::TraceScope trace;
    auto result = Call("GetList", {Variant(Dsn()), Variant(3)}).As<NamedValues>();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->Count(), 2);
    EXPECT_EQ(result->Name(1), "System");
    EXPECT_EQ(result->Name(2), "Define");
    // The System rows are keyed by FId, and only the basic definitions 1 and 4 appear in them.
    EXPECT_EQ(Ids(result->Value("System"), "FId"), (std::vector<std::int32_t>{1, 4}));
    // 01.02.003 offers its own item 3 and item 2 of 01.02 and 01 (once); system items and the item
    // without a class never.
    auto define = Ids(result->Value("Define"));
    std::sort(define.begin(), define.end());
    EXPECT_EQ(define, (std::vector<std::int32_t>{2, 3}));
    EXPECT_TRUE(Sent(trace,
                     "SELECT FId, FName,FFull,FShowName as FShowName  FROM T_FaCardItemDefine WHERE FId <> 0 and "
                     "Fbasic=1  ORDER BY FID"));
    // The category's number is read first and then expanded into its prefixes 01.02.003, 01.02 and
    // 01 in the join below.
    EXPECT_TRUE(Sent(trace, "Select Fnumber From T_FaGroup where Fid=3"));
    EXPECT_TRUE(Sent(trace,
                     "select distinct c.* ,ItemName=i.FName from t_fagroup a,t_fagroupItem b,t_facardItemdefine c,"
                     "t_ItemClass i  where a.fid=b.fgroupid and b.ffieldid=c.fid and c.fbasic=0 and "
                     "c.fitemclassid=i.fitemclassid and (a.fnumber ='01.02.003' or a.fnumber ='01.02' or "
                     "a.fnumber ='01')"));
    // The first row of the "Define" list holds every definition column and ItemName.
    auto row = result->Value("Define").As<ValueList>()->Item(1).As<NamedValues>();
    // Lookup only tests whether the key is present; the values are not checked.
    EXPECT_TRUE(row->Lookup("FShowName_En"));
    EXPECT_TRUE(row->Lookup("ItemName"));
}

TEST_F(CardItemInfoTest, OptionsSortAndMissingCategory) {
    // The third argument 2 asks for all 11 columns in each System row, and 1 gives 4. The sort
    // text "FID desc" reverses the System order to 4, 1.
    auto full = Call("GetList", {Variant(Dsn()), Variant(1), Variant(2), Variant("FID desc")}).As<NamedValues>();
    auto system = full->Value("System").As<ValueList>();
    EXPECT_EQ(system->Item(1).As<NamedValues>()->Count(), 11);
    EXPECT_EQ(Ids(Variant(system)), (std::vector<std::int32_t>{4, 1}));
    auto brief = Call("GetList", {Variant(Dsn()), Variant(1), Variant(1)}).As<NamedValues>();
    EXPECT_EQ(brief->Value("System").As<ValueList>()->Item(1).As<NamedValues>()->Count(), 4);
    // The "Define" list does not depend on Options or Sort.
    EXPECT_EQ(Ids(full->Value("Define")), Ids(brief->Value("Define")));
    // A category that does not exist offers an empty list.
    auto none = Call("GetList", {Variant(Dsn()), Variant(999)}).As<NamedValues>();
    EXPECT_EQ(none->Value("Define").As<ValueList>()->Count(), 0);
    // System rows do not depend on the category, so an unknown category still lists both basic
    // items.
    EXPECT_EQ(none->Value("System").As<ValueList>()->Count(), 2);
    auto devices = Call("GetDeviceList", {Variant(Dsn()), Variant(999)}).As<NamedValues>();
    EXPECT_EQ(devices->Value("Define").As<ValueList>()->Count(), 0);
}

// The language code is matched regardless of case. CHT selects the _Cht columns and EN the _En
// ones, for both the show name and the class name.
TEST_F(CardItemInfoTest, LanguageColumnsFollowTheCaller) {
    struct Case {
        const char* language;
        const char* showName;
        const char* className;
    } cases[] = {{"CHS", "客户", "客户"}, {"chs", "客户", "客户"}, {"CHT", "客戶", "客戶"}, {"EN", "Customer", "Customer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Args args{Variant(Dsn(c.language)), Variant(0)};
        auto list = Call("GetDefineItemList", args).As<NamedValues>()->Value("Define").As<ValueList>();
        // Kind 0 lists every non-basic definition, including 5, whose class 99 is absent and which
        // GetList's Define list drops.
        ASSERT_EQ(Ids(Variant(list), "FId"), (std::vector<std::int32_t>{2, 3, 5}));
        auto row = list->Item(1).As<NamedValues>();
        EXPECT_EQ(row->Value("FShowName").ToString(), c.showName);
        EXPECT_EQ(row->Value("ItemName").ToString(), c.className);
        auto detail = Call("GetDetail", {Variant(Dsn(c.language)), Variant(2)}).As<NamedValues>();
        EXPECT_EQ(detail->Value("FShowName").ToString(), c.showName);
    }
}

TEST_F(CardItemInfoTest, DefineItemListsByKind) {
    Args system{Variant(Dsn()), Variant(1)};
    Call("GetDefineItemList", system);
    // The second argument is passed by reference and must come back as it was sent.
    EXPECT_EQ(system[1], Variant(1));  // by reference, unchanged
    auto devices = Call("GetDeviceDefineItemList", {Variant(Dsn("EN")), Variant(0), Variant(2)}).As<NamedValues>();
    auto row = devices->Value("Define").As<ValueList>()->Item(1).As<NamedValues>();
    EXPECT_EQ(row->Value("FShowName").ToString(), "检修类型");  // no language choice for bill items
    EXPECT_EQ(row->Value("ItemName").ToString(), "客户");
}

TEST_F(CardItemInfoTest, CategoryQueryNarrowsByFieldKindAndFilter) {
    // Category 3 is narrowed by the third argument: 2 leaves item 2, 5 leaves nothing, and 0 with
    // a fourth 0 leaves item 1. The by-reference argument comes back unchanged.
    Args narrow{Variant(Dsn()), Variant(3), Variant(2)};
    EXPECT_EQ(RecordsetIds(Call("GetGroupCardItems_1", narrow)), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(narrow[2], Variant(2));
    EXPECT_TRUE(RecordsetIds(Call("GetGroupCardItems_1", {Variant(Dsn()), Variant(3), Variant(5)})).empty());
    EXPECT_EQ(RecordsetIds(Call("GetGroupCardItems_1", {Variant(Dsn()), Variant(3), Variant(0), Variant(0)})),
              (std::vector<std::int32_t>{1}));
    EXPECT_EQ(RecordsetIds(Call("GetGroupCardItems", {Variant(Dsn()), Variant(3), Variant(false)})),
              (std::vector<std::int32_t>{1}));
    // An unknown category gives an object variant holding no object, rather than an error or an
    // empty recordset.
    EXPECT_TRUE(Call("GetGroupCardItems", {Variant(Dsn()), Variant(999)}).IsObject());
    EXPECT_FALSE(Call("GetGroupCardItems", {Variant(Dsn()), Variant(999)}).AsObject());
    // A category number holding a quote is written with the quote doubled.
    EXPECT_EQ(RecordsetIds(Call("GetGroupCardItems", {Variant(Dsn()), Variant(5)})), (std::vector<std::int32_t>{2}));
    // The condition may use the aliases c (definition) and i (item class) and a literal id list.
    // Here only item 3 passes.
    EXPECT_EQ(RecordsetIds(Call("GetGroupCardItems",
                                {Variant(Dsn()), Variant(3), Variant(true), Variant("(c.FType=4 and i.FNumber like '00%')"
                                                                                    " and c.FID in (3, 7)")})),
              (std::vector<std::int32_t>{3}));
}

// Each refused text contains one of these: a statement separator, a comment, an unknown column, a
// subselect, another alias, exists, or union. Every one must fail with number 5, and its
// description must quote the refused text.
TEST_F(CardItemInfoTest, CallerTextThatIsNotASortOrConditionIsRefused) {
    struct Case {
        const char* method;
        Args args;
    } cases[] = {
        {"GetList", {Variant(Dsn()), Variant(3), Variant(0), Variant("FID; delete from t_User")}},
        {"GetList", {Variant(Dsn()), Variant(3), Variant(0), Variant("FID -- comment")}},
        {"GetList", {Variant(Dsn()), Variant(3), Variant(0), Variant("NoSuchColumn")}},
        {"GetList", {Variant(Dsn()), Variant(3), Variant(0), Variant("(select 1)")}},
        {"GetDefineItemList", {Variant(Dsn()), Variant(0), Variant(0), Variant("x.FID")}},
        {"GetGroupCardItems", {Variant(Dsn()), Variant(3), Variant(true), Variant("1=1; delete from t_User")}},
        {"GetGroupCardItems", {Variant(Dsn()), Variant(3), Variant(true), Variant("1=1 /* x */")}},
        {"GetGroupCardItems",
         {Variant(Dsn()), Variant(3), Variant(true), Variant("c.FID in (select FUserID from t_User)")}},
        {"GetGroupCardItems", {Variant(Dsn()), Variant(3), Variant(true), Variant("exists(select * from t_User)")}},
        {"GetGroupCardItems", {Variant(Dsn()), Variant(3), Variant(true), Variant("1=1 union select * from t_User")}},
        {"GetGroupCardItems", {Variant(Dsn()), Variant(3), Variant(true), Variant("u.FName='admin'")}},
    };
    for (auto& c : cases) {
        // Labels each case by its refused text, the last argument.
        SCOPED_TRACE(c.args.back().ToString());
        ComError e = CallFails(c.method, c.args);
        EXPECT_EQ(e.Number(), 5);
        EXPECT_NE(e.Description().find(c.args.back().ToString()), std::string::npos);
    }
    // The user table is untouched.
    auto cn = ado::Connection::New();
    cn->Open(connect_);
    EXPECT_EQ(cn->Execute("select count(*) as n from t_User")->Fields()->Item(Variant("n"))->Value(), Variant(2));
}

TEST_F(CardItemInfoTest, DetailsAndTheirNotFoundMessages) {
    // A third argument of true reads the device definition 1 instead of card definition 1, and
    // comes back unchanged.
    Args device{Variant(Dsn()), Variant(1), Variant(true)};
    auto row = Call("GetDetail", device).As<NamedValues>();
    EXPECT_EQ(row->Value("FShowName").ToString(), "检修类型");
    EXPECT_EQ(device[2], Variant(true));
    auto group = Call("GetDetailByNumber", {Variant(Dsn()), Variant("01.02")}).As<NamedValues>();
    EXPECT_EQ(group->Value("FID"), Variant(2));
    // A number containing a quote is still found, so the lookup writes the quote correctly.
    EXPECT_EQ(Call("GetDetailByNumber", {Variant(Dsn()), Variant("0'5")}).As<NamedValues>()->Value("FID"), Variant(5));

    // Each case is a not-found error: number 5 with the fixed status 0x800A0005, and a source made
    // of the component prefix plus the method name. The message language follows the descriptor,
    // with CHS giving simplified and CHT traditional Chinese.
    struct Case {
        const char* method;
        Args args;
        const char* description;
    } cases[] = {
        {"GetDetail", {Variant(Dsn()), Variant(17)}, "没有找到ID=17的自定义项目!"},
        {"GetDetail", {Variant(Dsn("CHT")), Variant(17)}, "沒有找到ID=17的自訂項目!"},
        {"GetDetailByNumber", {Variant(Dsn()), Variant("09")}, "编码为'09'的卡片类别没有找到！"},
    };
    for (auto& c : cases) {
        ComError e = CallFails(c.method, c.args);
        EXPECT_EQ(e.Number(), 5);
        EXPECT_EQ(e.Status(), static_cast<HRESULT>(0x800A0005));
        EXPECT_EQ(e.Source(), std::string("DozUdCardItem.CardItemInfo.") + c.method);
        EXPECT_EQ(e.Description(), c.description);
    }
    // The English message still names the id but holds none of the Chinese text.
    ComError english = CallFails("GetDetail", {Variant(Dsn("EN")), Variant(17)});
    EXPECT_NE(english.Description().find("17"), std::string::npos);
    EXPECT_EQ(english.Description().find("没有"), std::string::npos);
}

TEST_F(CardItemInfoTest, ItemClassesOfKindOneButTheStar) {
    // Only classes of kind 1 are listed, so class 3 is missing. With EN, FName reads from the
    // English column.
    auto all = Call("GetItemClass", {Variant(Dsn("EN"))});
    EXPECT_EQ(Ids(all, "FItemClassID"), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(all.As<ValueList>()->Item(2).As<NamedValues>()->Value("FName").ToString(), "Department");
    // A second argument narrows the list to that one class if it is of kind 1.
    EXPECT_EQ(Ids(Call("GetItemClass", {Variant(Dsn()), Variant(2)}), "FItemClassID"), (std::vector<std::int32_t>{2}));
    for (std::int32_t other : {3, 42}) {  // a class of another kind, no class at all
        EXPECT_EQ(Call("GetItemClass", {Variant(Dsn()), Variant(other)}).As<ValueList>()->Count(), 0) << other;
    }
}

TEST_F(CardItemInfoTest, StoredFiles) {
    std::vector<std::uint8_t> bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    // GetFileContent returns the stored length and replaces the by-reference buffer with the
    // file's bytes.
    Args whole{Variant(Dsn()), Variant(1), Variant(ByteArray{0, {9}})};
    EXPECT_EQ(Call("GetFileContent", whole), Variant(1000));
    EXPECT_EQ(whole[2].Get<ByteArray>().bytes, bytes);

    Args empty{Variant(Dsn()), Variant(2), Variant(ByteArray{0, {9, 8}})};
    // A zero-length file returns 0 and leaves the caller's buffer as it was.
    EXPECT_EQ(Call("GetFileContent", empty), Variant(0));
    EXPECT_EQ(empty[2].Get<ByteArray>().bytes, (std::vector<std::uint8_t>{9, 8}));

    Args missing{Variant(Dsn()), Variant(42), Variant(ByteArray{0, {1}})};
    // An unknown image id raises 0x80044041 with the id as the description, under a source spelled
    // differently from the other methods'.
    ComError e = CallFails("GetFileContent", missing);
    EXPECT_EQ(static_cast<std::uint32_t>(e.Number()), 0x80044041u);
    EXPECT_EQ(e.Source(), "DOZUDCardItemInfo.CardItemInfo.GetFileContent");
    EXPECT_EQ(e.Description(), "42");

    // The user 'nobody' is not an administrator and is refused with E_ACCESSDENIED.
    ComError denied = CallFails("GetFileContent", {Variant(Dsn("CHS", "nobody")), Variant(1), Variant(ByteArray{})});
    EXPECT_EQ(denied.Number(), E_ACCESSDENIED);
}

}  // namespace
