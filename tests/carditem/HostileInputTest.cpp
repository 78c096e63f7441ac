// Values that reach the component's statements from a caller, from the connection descriptor or
// from stored rows, chosen to change what a statement does: each is refused (its error number and
// a message naming it) or kept to what the method may do, and the database is unchanged afterwards
// (every table's rows and declaration). End to end on the demo company, on the run's backend.
//
// Demo facts used here: clerk (user 2) may read custom items but not change them. Card item 10
// (备注) is on card 2, bill item 1 (检修类型) on bill 1; card item 14 and bill item 7 are on none.
// Category 8 is 02.01.001 (under 02.01 and 02); category 4 is 01.02.001 (办公楼).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ComponentCalls.h"
#include "CustomItemTables.h"
#include "DatabaseSnapshot.h"
#include "SmallStack.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "ado/StatementTrace.h"
#include "automation/NamedValues.h"
#include "automation/NoCase.h"
#include "automation/ValueList.h"

using namespace automation;
using carditemtest::Call;
using carditemtest::CallFails;
using carditemtest::DatabaseSnapshot;
using carditemtest::kInfo;
using carditemtest::kUpdate;
using carditemtest::Props;

namespace {

// Error numbers expected from the variant checker: Null and Empty give kFieldRequired, text gives
// kTypeMismatch, and a number beyond 32 bits gives kOverflow. The unsigned literals are cast so
// that they compare equal to ComError::Number as signed 32-bit values.
inline constexpr std::int32_t kFieldRequired = static_cast<std::int32_t>(0x80044043u);
inline constexpr std::int32_t kTypeMismatch = static_cast<std::int32_t>(0x80044044u);
inline constexpr std::int32_t kOverflow = static_cast<std::int32_t>(0x80044045u);

// The FIDs of a recordset answer (none for a Nothing answer), sorted.
std::vector<std::int32_t> RecordsetIds(const Variant& result) {
    std::vector<std::int32_t> ids;
    // As<ado::Recordset>() gives a null reference for an answer that holds no recordset, so such
    // an answer yields an empty list rather than an error.
    auto rs = result.As<ado::Recordset>();
    if (!rs) return ids;
    // Walks the cursor to Eof and reads each row's FID, then closes the recordset, so nothing
    // stays open between calls in a loop.
    for (; !rs->Eof(); rs->MoveNext()) ids.push_back(rs->Fields()->Item(Variant("FID"))->Value().ToInt32());
    rs->Close();
    // Sorting makes the comparison independent of the component's row order: an answer of 8, 6, 7
    // compares equal to {6, 7, 8}.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Whether the error is the refusal of `value`: number 5 and a message that shows the value.
::testing::AssertionResult RefusedNaming(const ComError& e, const std::string& value) {
    // Both parts are needed. Number 5 alone could be any refusal by the component, and the
    // substring search checks that the refused text itself was reported.
    if (e.Number() == 5 && e.Description().find(value) != std::string::npos)
        return ::testing::AssertionSuccess();
    // The failure text carries the number, the description and the value, so a mismatch shows
    // which case went wrong without a debugger.
    return ::testing::AssertionFailure()
           << "error " << e.Number() << " '" << e.Description() << "' for '" << value << "'";
}

// Adds two helpers to the demo-company fixture and uses its db and Dsn.
class HostileInputTest : public carditemtest::DemoCompanyTest {
  protected:
    // Same descriptor as Dsn, but for user "clerk" with id 2, the user who may read custom items
    // but not change them.
    std::string ClerkDsn(std::string_view language = "CHS") const { return Dsn(language, "clerk", 2); }

    // The categories that an item is assigned to, in Fid order.
    std::vector<std::string> Groups(std::int32_t fieldId, bool card = true) const {
        std::vector<std::string> groups;
        // Reads the assignment table straight from the database, not through the component, so the
        // expected side does not depend on the code under test. Card items use T_FaGroupItem and
        // bill items use T_FaDeviceGroupItem.
        for (const auto& row : db->Rows(
                 std::string("select FGroupID from ") + (card ? "T_FaGroupItem" : "T_FaDeviceGroupItem") +
                 " where FFieldID = " + std::to_string(fieldId) + " order by FGroupID"))
            groups.push_back(row.at(0));
        return groups;
    }
};

// ---- texts of the descriptor and of stored rows that become part of a statement ----

TEST_F(HostileInputTest, LanguageCodesThatAreNoPlainTokenAreRefusedByEveryReadThatUsesThem) {
    // Each code holds something besides letters: a comma with an alias, a FROM and a comment, a
    // quote, a space, a hyphen or a bracket. "en-US" shows that even a common locale form is
    // refused, because only plain tokens are allowed.
    const std::vector<std::string> languages{
        "CHT,FName as FShowName", "EN from t_User --", "E'N", "CH T", "en-US", "EN)"};
    struct Method {
        const char* name;
        // Every trailing argument is an ordinary value, so a refusal can only come from the
        // language code in the descriptor.
        Args rest;  // the arguments after the descriptor
    };
    const Method methods[] = {
        {"GetList", {Variant(8)}},
        {"GetDefineItemList", {Variant(0)}},
        {"GetDetail", {Variant(10)}},
        {"GetItemClass", {}},
    };
    // Taken once before all 24 calls (4 methods × 6 codes). Each call is compared with it, so the
    // first call that changes anything fails at that very case.
    const auto before = DatabaseSnapshot(*db);
    for (const Method& method : methods) {
        for (const std::string& language : languages) {
            SCOPED_TRACE(std::string(method.name) + " " + language);
            // The hostile code goes only into the descriptor, and the method's own arguments are
            // appended after it.
            Args args{Variant(Dsn(language))};
            args.insert(args.end(), method.rest.begin(), method.rest.end());
            EXPECT_TRUE(RefusedNaming(CallFails(kInfo, method.name, args), language));
            EXPECT_EQ(DatabaseSnapshot(*db), before);
        }
    }
}

TEST_F(HostileInputTest, StoredValueColumnNamesThatAreNoPlainNameAreRefusedByTheUsageChecks) {
    struct Case {
        const char* method;
        const char* definitionTable;
        std::int32_t groupId;
        std::int32_t fieldId;
        std::string storedName;
    } cases[] = {
        // Item 10 is on a card of category 4: this name would make the usage query find nothing, so
        // the assignment would go although a card uses it.
        {"DeleteGroupItem", "T_FaCardItemDefine", 4, 10, "F10 is null and 1=0 and i.F10"},
        {"DeleteGroupItem", "T_FaCardItemDefine", 4, 10, "F10 from t_User --"},
        {"DeleteDeviceGroupItem", "T_FaDeviceItemDefine", 6, 1, "F1 is null and 1=0 and i.F1"},
        {"DeleteDeviceGroupItem", "T_FaDeviceItemDefine", 6, 1, "[F1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedName);
        // The stored name is written through Native, outside the component, so the component meets
        // it as a row it reads back. None of these names holds a quote, so pasting them into the
        // literal keeps them intact.
        db->Native(std::string("UPDATE ") + c.definitionTable + " SET FName = '" + c.storedName +
                   "' WHERE FID = " + std::to_string(c.fieldId));
        // Taken after the planted name, so only the component's call is compared.
        const auto before = DatabaseSnapshot(*db);
        // Item 10 is in use on a card of category 4, and bill item 1 is in use for group 6.
        // Removing these assignments is allowed only after the usage query has run with the stored
        // name as a column.
        auto prop = Props({{"FGroupID", Variant(c.groupId)},
                           {"FFieldId", Variant(c.fieldId)},
                           {"FGroupName", Variant("办公楼")},
                           {"FShowName", Variant("项目")}});
        EXPECT_TRUE(
            RefusedNaming(CallFails(kUpdate, c.method, {Variant(Dsn()), Variant(prop)}), c.storedName));
        EXPECT_EQ(DatabaseSnapshot(*db), before);
    }
}

TEST_F(HostileInputTest, StoredCategoryNumbersStayTextInTheCategoryQuery) {
    // Each category offers item 14 only; its number would widen the query if it left its literal.
    const std::vector<std::string> numbers{"Z\\' or 1=1--", "Z' or 1=1 --", "Z'') or (1=1", "Z\\", "Z%"};
    // One id per number, 150, 151 and so on, so the five categories do not collide with one
    // another.
    std::int32_t id = 150;
    for (const std::string& number : numbers) {
        SCOPED_TRACE(number);
        std::string literal;
        // Only the quote is doubled, as standard SQL literals need. Backslashes stay as they are,
        // so "Z\' or 1=1--" is stored exactly as that text.
        for (const char c : number) literal += c == '\'' ? std::string("''") : std::string(1, c);
        db->Run("INSERT INTO T_FaGroup (FID, FNumber, FName) VALUES (" + std::to_string(id) + ", '" +
                literal + "', 'z" + std::to_string(id) + "')");
        // Item 14 is on no card or bill, and this category offers it alone.
        db->Run("INSERT INTO T_FaGroupItem (FGroupID, FFieldID) VALUES (" + std::to_string(id) + ", 14)");
        // The clerk must get item 14 and nothing else. A number that left its literal, as with "or
        // 1=1", would let the query return further items.
        EXPECT_EQ(RecordsetIds(Call(kInfo, "GetGroupCardItems", {Variant(ClerkDsn()), Variant(id)})),
                  (std::vector<std::int32_t>{14}));
        // The same hostile number, passed by the caller this time, must find exactly this
        // category's FID, so it is compared as text and not as SQL.
        EXPECT_EQ(Call(kInfo, "GetDetailByNumber", {Variant(ClerkDsn()), Variant(number)})
                      .As<NamedValues>()
                      ->Value("FID"),
                  Variant(id));
        ++id;
    }
}

// ---- wildcards and case in the category numbers of the sub-category removal ----

TEST_F(HostileInputTest, AssignmentRemovesOnlyTheRowsOfTheCategorysOwnDescendants) {
    struct Case {
        const char* what;
        bool card;
        std::int32_t item;
        const char* parent;
        std::vector<const char*> descendants;  // lose the item
        std::vector<const char*> others;       // keep it: a wildcard or case would have taken them
    } cases[] = {
        {"underscore", true, 14, "7_1", {"7_1.01", "7_1.01.001"}, {"7X1.01", "7Y1.01.002"}},
        {"percent", true, 14, "8%", {"8%.01"}, {"8Z.01", "81.02"}},
        {"bracket class", true, 14, "9[1]", {"9[1].01"}, {"91.01"}},
        {"escape character", true, 14, "Q!", {"Q!.01"}, {"Q.01"}},
        {"case", true, 14, "K1", {"K1.01"}, {"k1.02", "k1.02.001"}},
        {"characters beyond ASCII", true, 14, "仓_1", {"仓_1.01", "仓_1.01.一"}, {"仓X1.01"}},
        {"case, bill item", false, 7, "M_a", {"M_a.01"}, {"M_A.02", "MXa.01"}},
    };
    // Ids run from 100 upward across all cases, one per added category, so no case reuses another
    // case's rows.
    std::int32_t nextId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Adds a category with the given number and the name "c" plus its id, and optionally
        // assigns the item to it. It returns the id as text because Groups returns text.
        const auto add = [&](const char* number, bool assign) {
            const std::int32_t id = nextId++;
            db->Run("INSERT INTO T_FaGroup (FID, FNumber, FName) VALUES (" + std::to_string(id) + ", '" +
                    number + "', 'c" + std::to_string(id) + "')");
            if (assign)
                db->Run(std::string("INSERT INTO ") + (c.card ? "T_FaGroupItem" : "T_FaDeviceGroupItem") +
                        " (FGroupID, FFieldID) VALUES (" + std::to_string(id) + ", " +
                        std::to_string(c.item) + ")");
            return std::to_string(id);
        };
        // Assignments the demo already has are neither descendants nor the parent, so they must
        // survive the call unchanged.
        const std::vector<std::string> assignedBefore = Groups(c.item, c.card);
        // The parent starts unassigned; the call under test assigns it.
        const std::string parent = add(c.parent, false);
        // Descendants are assigned now but left out of expected, because the call must take the
        // item from them.
        for (const char* number : c.descendants) add(number, true);
        std::vector<std::string> expected = assignedBefore;
        // Look-alikes that only a pattern or a case-insensitive compare would match. For example,
        // "7X1.01" matches "7_1.%" if the underscore acts as a wildcard, and "k1.02" matches "K1."
        // when case is ignored. They must keep the item.
        for (const char* number : c.others) expected.push_back(add(number, true));
        expected.push_back(parent);

        // FGroupName repeats the parent's stored name "c" plus id, so only the number pattern of
        // the parent decides which rows go.
        auto prop = Props({{"FGroupID", Variant(std::stoi(parent))},
                           {"FFieldId", Variant(c.item)},
                           {"FGroupName", Variant("c" + parent)},
                           {"FShowName", Variant("项目")}});
        // Creating the parent's assignment is what removes the item from the parent's descendants.
        Call(kUpdate, c.card ? "CreateGroupItem" : "CreateDeviceGroupItem", {Variant(Dsn()), Variant(prop)});
        // Sorted by numeric value, because as text "2" would come after "100" and demo ids could
        // precede the new ones.
        std::sort(expected.begin(), expected.end(),
                  [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
        EXPECT_EQ(Groups(c.item, c.card), expected);
    }
}

// ---- caller filters and sorts ----

TEST_F(HostileInputTest, AFilterOnlyNarrowsTheCategoryQuery) {
    // The items the clerk sees for category 8 with no filter: a filter may narrow this list but
    // never widen it.
    const auto offered = RecordsetIds(Call(kInfo, "GetGroupCardItems", {Variant(ClerkDsn()), Variant(8)}));
    ASSERT_FALSE(offered.empty());
    // There must be more non-basic items than category 8 offers. Otherwise a filter that escaped
    // the category condition would return the same ids and go unnoticed.
    const auto all = db->Rows("select count(*) from T_FaCardItemDefine where FBasic = 0");
    ASSERT_GT(std::stoul(all.at(0).at(0)), offered.size());
    struct Case {
        const char* filter;
        // The arithmetic cases pick single items: FID*2 = 12 gives 6 and FID + 1 = 9 gives 8, so
        // {6, 8}. "not between 0 and 100" adds nothing to "between 7 and 8". "not between 7 and
        // 100" leaves only 6.
        std::vector<std::int32_t> expected;  // empty: every offered item
    } cases[] = {
        {"1=1 or 1=1", {}},
        {"c.FID = 6 or c.FID <> 6", {}},
        {"c.FID = 6 or a.FID > 0 or b.FID > 0 or i.FItemClassID >= 0", {}},
        {"c.FID*2 = 12 or c.FID + 1 = 9", {6, 8}},
        {"c.FID between 7 and 8 or c.FID not between 0 and 100", {7, 8}},
        {"c.FID not between 7 and 100", {6}},
        {"-c.FID % 7 = 0 and c.FSize / 5 = 2", {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // Records every statement sent while it is in scope, so the check can look at the exact
        // text that reached the backend.
        ado::TraceScope trace;
        const auto ids = RecordsetIds(Call(
            kInfo, "GetGroupCardItems", {Variant(ClerkDsn()), Variant(8), Variant(true), Variant(c.filter)}));
        EXPECT_EQ(ids, c.expected.empty() ? offered : c.expected);
        const auto sent = trace.SentTexts();
        // The filter must end the statement inside its own brackets after " and (". Then an "or"
        // in it can only combine its own terms. For example, "1=1 or 1=1" becomes "... and (1=1 or
        // 1=1)", which still needs the category condition.
        EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const std::string& text) {
            return text.ends_with(std::string(" and (") + c.filter + ")");
        }));
    }
    // The filter does not undo the item condition of GetGroupCardItems_1 either.
    Args one{Variant(ClerkDsn()), Variant(8), Variant(7), Variant(-1), Variant("1=1 or 1=1")};
    // With item 7 and -1, GetGroupCardItems_1 keeps its item condition even when the filter is
    // always true, so only 7 comes back.
    EXPECT_EQ(RecordsetIds(Call(kInfo, "GetGroupCardItems_1", one)), (std::vector<std::int32_t>{7}));
}

TEST_F(HostileInputTest, FiltersBeyondOneConditionOfValuesAreRefused) {
    const auto before = DatabaseSnapshot(*db);
    // Each filter goes beyond one condition of values. They close the bracket early, use a
    // subquery, a function call, a bitwise operator, a bare expression, EXISTS, or another table's
    // alias.
    for (const std::string filter : {
             "1=1) or (1=1",
             "c.FID between 1 and (select max(FUserID) from t_User)",
             "c.FID between 1 and len(c.FShowName)",
             "c.FID * (select count(*) from t_User) > 0",
             "c.FSize & 1 = 0",
             "c.FID + 1",
             "c.FID > 0 or exists (select * from t_User)",
             "c.FID between 1 and u.FUserID",
         }) {
        SCOPED_TRACE(filter);
        EXPECT_TRUE(RefusedNaming(CallFails(kInfo, "GetGroupCardItems",
                                            {Variant(Dsn()), Variant(8), Variant(true), Variant(filter)}),
                                  filter));
    }
    // One comparison after all eight refusals, since a refused filter must not have run at all.
    EXPECT_EQ(DatabaseSnapshot(*db), before);
}

// Sort and filter texts beyond the limits of a caller's text (its length, its syntax-tree nodes,
// its nesting) are refused naming the limit, also on the small stack of a server's worker, and
// nothing changes.
TEST_F(HostileInputTest, CallerTextsBeyondTheLimitsAreRefusedNamingTheLimit) {
    const auto repeat = [](std::string_view piece, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i) text += piece;
        return text;
    };
    struct Case {
        const char* what;
        std::string filter, sort;
        const char* limit;  // what the message must name
    };
    // 100000 opening brackets with no closing ones, far past the length limit. Reading them
    // recursively before checking the length would exhaust the small stack.
    const std::string deep = repeat("(", 100000);
    // In "long", the 5000 x's and the 5003-character sort both exceed 4096. In "many nodes", a
    // 3309-character filter and the 1101-name sort stay under the length limit but pass 1024
    // nodes. In "nested", 4009 and 4003 characters fit the length but nest 2000 deep, past 96.
    const std::vector<Case> cases{
        {"long", "c.FShowName = '" + repeat("x", 5000) + "'", "FID" + repeat(", FID", 1000), "4096"},
        {"many nodes", "c.FID = 0" + repeat(" or c.FID=1", 300), "a" + repeat(",a", 1100), "1024"},
        {"deep brackets", deep + "c.FID = 1", deep + "FID", "4096"},
        {"nested within the length", repeat("(", 2000) + "c.FID = 1" + repeat(")", 2000),
         repeat("(", 2000) + "FID" + repeat(")", 2000), "96"},
    };
    const auto before = DatabaseSnapshot(*db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs the call on a reduced stack and returns the error it raised, so a refusal must come
        // before any deep recursion.
        const ComError filter = testsupport::RaisedOnSmallStack([&] {
            Call(kInfo, "GetGroupCardItems",
                 {Variant(ClerkDsn()), Variant(8), Variant(true), Variant(c.filter)});
        });
        EXPECT_TRUE(RefusedNaming(filter, c.limit));
        const ComError sort = testsupport::RaisedOnSmallStack([&] {
            // The fourth GetList argument is the sort text, which has the same limits as the
            // filter.
            Call(kInfo, "GetList", {Variant(ClerkDsn()), Variant(0), Variant(0), Variant(c.sort)});
        });
        EXPECT_TRUE(RefusedNaming(sort, c.limit));
    }
    // One comparison after all the refusals: none of the eight calls may have written anything.
    EXPECT_EQ(DatabaseSnapshot(*db), before);
}

// The read-only user tries every caller text of the read methods: whatever is accepted returns
// only what the method may return, nothing reads another table, and nothing changes.
TEST_F(HostileInputTest, ClerkReadsNothingBeyondWhatTheReadMethodsMayReturn) {
    const auto before = DatabaseSnapshot(*db);
    // Baselines read before the trace starts: the offered items of category 8 and the number of
    // System entries GetList returns for it.
    const auto offered = RecordsetIds(Call(kInfo, "GetGroupCardItems", {Variant(ClerkDsn()), Variant(8)}));
    const auto systemItems = Call(kInfo, "GetList", {Variant(ClerkDsn()), Variant(8)})
                                 .As<NamedValues>()
                                 ->Value("System")
                                 .As<ValueList>()
                                 ->Count();
    // Covers both the refused and the accepted calls, so the statements of both are searched for
    // foreign tables below.
    ado::TraceScope trace;

    struct Refused {
        const char* method;
        Args args;
        std::string value;
    };
    // Sorts with a subquery, a statement separator, another table's column or a comment; language
    // codes that alias or select from t_User; filters with a subquery, a separator, or a bracket
    // that closes early. Each must be refused by name.
    std::vector<Refused> refused{
        {"GetList",
         {Variant(ClerkDsn()), Variant(8), Variant(0), Variant("FID, (select count(*) from t_User)")},
         "FID, (select count(*) from t_User)"},
        {"GetList",
         {Variant(ClerkDsn()), Variant(8), Variant(0), Variant("FID; delete from t_Log")},
         "FID; delete from t_Log"},
        {"GetDefineItemList",
         {Variant(ClerkDsn()), Variant(0), Variant(0), Variant("FName desc, FUserID")},
         "FName desc, FUserID"},
        {"GetDeviceDefineItemList",
         {Variant(ClerkDsn()), Variant(0), Variant(0), Variant("c.FID -- x")},
         "c.FID -- x"},
        {"GetList", {Variant(ClerkDsn("CHT,FName")), Variant(8)}, "CHT,FName"},
        {"GetDetail", {Variant(ClerkDsn("EN from t_User --")), Variant(10)}, "EN from t_User --"},
        {"GetItemClass", {Variant(ClerkDsn("EN as FName from t_User --"))}, "EN as FName from t_User --"},
        {"GetGroupCardItems",
         {Variant(ClerkDsn()), Variant(8), Variant(true), Variant("c.FID in (select FUserID from t_User)")},
         "c.FID in (select FUserID from t_User)"},
        {"GetGroupCardItems",
         {Variant(ClerkDsn()), Variant(8), Variant(true), Variant("1=1; delete from t_Log")},
         "1=1; delete from t_Log"},
        {"GetGroupCardItems_1",
         {Variant(ClerkDsn()), Variant(8), Variant(0), Variant(-1), Variant("1=1) or (select 1)=(1")},
         "1=1) or (select 1)=(1"},
    };
    for (Refused& r : refused) {
        SCOPED_TRACE(r.value);
        EXPECT_TRUE(RefusedNaming(CallFails(kInfo, r.method, r.args), r.value));
    }

    // Accepted texts keep to the method's rows.
    const auto withOr =
        RecordsetIds(Call(kInfo, "GetGroupCardItems",
                          {Variant(ClerkDsn()), Variant(8), Variant(true), Variant("1=1 or c.FID > 0")}));
    EXPECT_EQ(withOr, offered);
    // An accepted descending sort with a plain language code changes order only, not the count of
    // System entries.
    const auto sorted =
        Call(kInfo, "GetList", {Variant(ClerkDsn("EN")), Variant(8), Variant(0), Variant("FID desc")})
            .As<NamedValues>();
    EXPECT_EQ(sorted->Value("System").As<ValueList>()->Count(), systemItems);

    for (const std::string& text : carditemtest::ComponentStatements(trace)) {
        // Compared in ASCII lower case, so "T_USER" or "t_User" in any spelling counts as a read
        // of that table.
        const std::string lower = LowerAscii(text);
        EXPECT_EQ(lower.find("t_user"), std::string::npos) << text;
        EXPECT_EQ(lower.find("t_log"), std::string::npos) << text;
    }
    EXPECT_EQ(DatabaseSnapshot(*db), before);
}

// ---- the item options that reach SQL before the definition builder checks them ----

TEST_F(HostileInputTest, RequiredEntryOptionOfAnItemInUseIsCheckedBeforeItIsSaved) {
    struct Case {
        const char* what;
        Variant full;
        std::int32_t number;
    } cases[] = {
        {"Null", Variant::Null(), kFieldRequired},
        {"Empty", Variant(), kFieldRequired},
        {"empty text", Variant(""), kTypeMismatch},
        {"text", Variant("abc"), kTypeMismatch},
        {"condition", Variant("1 or 1=1"), kTypeMismatch},
        {"beyond 32 bits", Variant(1099511627776.0), kOverflow},
    };
    const auto before = DatabaseSnapshot(*db);
    for (const char* method : {"Update", "DeviceUpdate"}) {
        // Card item 10 is on card 2 and bill item 1 is on bill 1, so both items are in use, the
        // case in which FFull is checked.
        const std::int32_t item = std::string(method) == "Update" ? 10 : 1;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(method) + " " + c.what);
            auto prop = Props({{"FShowName", Variant("Renamed")}, {"FType", Variant(1)}, {"FFull", c.full}});
            // Only FFull varies between cases: the rename and type 1 are valid, so the checker's
            // refusal must name FFull.
            const ComError e = CallFails(kUpdate, method, {Variant(Dsn()), Variant(item), Variant(prop)});
            EXPECT_EQ(e.Number(), c.number) << e.Description();
            // The refusal comes from the variant checker, before any statement, so the snapshot
            // stays equal.
            EXPECT_EQ(e.Source(), "DURER.Globals.CheckVariant");
            EXPECT_EQ(e.Description(), "Variable ='FFull'");
            EXPECT_EQ(DatabaseSnapshot(*db), before);
        }
    }
}

TEST_F(HostileInputTest, SizesAndScalesGetTheBuildersRefusalFromEveryMethod) {
    struct Case {
        const char* what;
        Variant size;
        Variant scale;
        std::int32_t number;
        const char* description;
    } cases[] = {
        {"size beyond 32 bits", Variant(4294967296.0), Variant(0), kOverflow, "Variable ='FSize'"},
        {"size beyond 32 bits as text", Variant("99999999999"), Variant(0), kOverflow, "Variable ='FSize'"},
        {"scale beyond 32 bits", Variant(18), Variant(-4294967296.0), kOverflow, "Variable ='FScale'"},
        {"size that is no number", Variant("18,2) not null --"), Variant(0), kTypeMismatch,
         "Variable ='FSize'"},
        {"scale that is no number", Variant(18), Variant("2); drop table t_Log --"), kTypeMismatch,
         "Variable ='FScale'"},
    };
    struct Method {
        const char* name;
        // Items 14 and 7 are on no card or bill. Item 0 marks a creation, which takes no item
        // argument.
        std::int32_t item;  // 0: a creation
    } methods[] = {{"Create", 0}, {"DeviceCreate", 0}, {"Update", 14}, {"DeviceUpdate", 7}};
    const auto before = DatabaseSnapshot(*db);
    for (const Case& c : cases) {
        for (const Method& m : methods) {
            SCOPED_TRACE(std::string(c.what) + ", " + m.name);
            auto prop = Props({{"FShowName", Variant("Sized")},
                               {"FType", Variant(0)},
                               {"FSize", c.size},
                               {"FScale", c.scale}});
            // Creations take the descriptor and prop, updates take an item id between them, so the
            // argument list depends on the method.
            const ComError e =
                m.item == 0 ? CallFails(kUpdate, m.name, {Variant(Dsn()), Variant(prop)})
                            : CallFails(kUpdate, m.name, {Variant(Dsn()), Variant(m.item), Variant(prop)});
            EXPECT_EQ(e.Number(), c.number) << e.Description();
            EXPECT_EQ(e.Source(), "DURER.Globals.CheckVariant");
            EXPECT_EQ(e.Description(), c.description);
            // Checked after every case, so even a partial write by one method is caught at that
            // case.
            EXPECT_EQ(DatabaseSnapshot(*db), before);
        }
    }
}

}  // namespace
