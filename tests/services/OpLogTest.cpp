/*
 * Tests two pieces: GetPropsItem's lookup of a key in a semicolon-separated descriptor, and
 * WriteOpLog's call to a log server. For WriteOpLog, FakeLogServer is registered under kProgId in
 * an isolated class registry. It records each call's arguments and transaction context in static
 * fields, then answers with a static value or throws. SetUp resets those statics and any pending
 * error, so each test starts with no recorded calls. Bound builds a CDataSource carrying a parsed
 * descriptor for WriteOpLog to read.
 */
#include <gtest/gtest.h>

#include "../data/TempDatabase.h"
#include "automation/ComError.h"
#include "automation/ErrorRecord.h"
#include "automation/Object.h"
#include "complus/ClassRegistry.h"
#include "complus/ObjectContext.h"
#include "complus/TransactionScope.h"
#include "data/CDataSource.h"
#include "frame/CParse.h"
#include "services/OpLog.h"

using automation::Args;
using automation::ComError;
using automation::Variant;
using dozud::GetPropsItem;
using dozud::WriteOpLog;

namespace {

// Lookup ignores case (ip finds IP) and skips spaces before a key. A key only counts at the start
// of a segment, so Note=IP=7 is passed over for IP=8. The first match wins, and its value runs to
// the next semicolon with inner spaces kept. A space before the equals sign prevents a match.
TEST(GetPropsItem, ReadsTheValueOfAWholeKeyUntrimmed) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"IP", "", ""},
        {"IP", "ZIP=1;IP=2", "2"},  // only a whole key counts, not the tail of ZIP
        {"IP", "ZIP=1", ""},
        {"IP", "UserName=alice", ""},
        {"MachineName", "UserName=alice;MachineName=PC-01", "PC-01"},
        {"MachineName", "MachineName=PC-01;", "PC-01"},
        {"IP", "A=1;IP= 10.0.0.1 ;B=2", " 10.0.0.1 "},
        {"ip", "A=1;IP=3", "3"},
        {"IP", "A=1; IP=4", "4"},
        {"IP", "IP=1;IP=2", "1"},
        {"IP", "Note=IP=7;IP=8", "8"},
        {"IP", "X={a;IP=5};IP=6", "5}"},  // braces mean nothing to this reader
        {"IP", "A=1;IP=", ""},
        {"IP", "IP =9", ""},
    };
    for (const auto& [key, props, expected] : cases) EXPECT_EQ(GetPropsItem(key, props), expected) << props;
}

// A log server that records its calls and answers as the test says.
class FakeLogServer final : public automation::Object {
  public:
    // One call as the fake saw it: its arguments, and whether it ran inside a transaction and
    // which one.
    struct Call {
        std::vector<Variant> args;
        bool inTransaction = false;
        const complus::Transaction* transaction = nullptr;
    };
    // Static and shared by every instance the registry makes; SetUp resets all three.
    static inline std::vector<Call> calls;
    static inline Variant answer = Variant(true);
    static inline bool failing = false;

    std::string_view TypeName() const override { return "LogServer"; }
    const automation::DispatchTable& Dispatch() const override {
        static const automation::DispatchTable table = automation::DispatchTable().Method<FakeLogServer>(
            "WriteLog",
            {{"sDsn"}, {"sCode", true}, {"lKind", true}, {"sText", true}, {"sMachine", true}, {"sIP", true}},
            [](FakeLogServer&, Args& a) {
                // With no object context the call is recorded as outside any transaction, with a
                // null transaction.
                const complus::ObjectContext* context = complus::GetObjectContext();
                calls.push_back({a, context && context->IsInTransaction(),
                                 context ? context->GetTransaction() : nullptr});
                // The call is recorded before throwing, so a failing call still counts.
                if (failing) throw ComError(1002, "LogServer", "log table missing");
                return answer;
            });
        return table;
    }
};

class WriteOpLogTest : public testing::Test {
  protected:
    static constexpr std::string_view kProgId = "QAVBase.LogServer";
    void SetUp() override {
        // Registrations stay inside this test's registry, and the fake starts with default
        // attributes.
        testdb::IsolateClassRegistry();
        Register({});
        FakeLogServer::calls.clear();
        FakeLogServer::answer = Variant(true);
        FakeLogServer::failing = false;
        automation::ErrorRecord::Current().Clear();
    }
    void TearDown() override { complus::UnregisterLocalClass(kProgId); }
    static void Register(complus::ClassAttributes attributes) {
        complus::RegisterLocalClass(std::string(kProgId), attributes,
                                    [] { return std::make_shared<FakeLogServer>(); });
    }
    // The descriptor is parsed exactly as given, including outer spaces.
    static dozud::CDataSource Bound(const std::string& descriptor) {
        auto parser = std::make_shared<dozud::CParse>();
        parser->ParseString(descriptor);
        dozud::CDataSource ds;
        ds.SetParseObject(parser);
        return ds;
    }
};

// The descriptor goes through verbatim with its outer spaces, and the IP keeps the spaces around
// its value.
TEST_F(WriteOpLogTest, PassesTheDescriptorAndTheEntryInOrder) {
    const std::string descriptor = " UserName=alice;IP= 10.1.2.3 ;MachineName=PC-7;LANGUAGE=CHT ";
    EXPECT_TRUE(WriteOpLog(Bound(descriptor), "C00207", 5, "新建卡片自定义项目:Color"));
    ASSERT_EQ(FakeLogServer::calls.size(), 1u);
    const auto& args = FakeLogServer::calls[0].args;
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[0], Variant(descriptor));
    EXPECT_EQ(args[1], Variant("C00207"));
    EXPECT_EQ(args[2], Variant(std::int32_t{5}));
    EXPECT_EQ(args[3], Variant("新建卡片自定义项目:Color"));
    EXPECT_EQ(args[4], Variant("PC-7"));
    EXPECT_EQ(args[5], Variant(" 10.1.2.3 "));
}

// Missing keys give empty strings, and ZIP is not mistaken for IP.
TEST_F(WriteOpLogTest, LogsWithoutMachineNameAndAddress) {
    EXPECT_TRUE(WriteOpLog(Bound("UserName=alice;ZIP=12345"), "C00305", 5, "x"));
    ASSERT_EQ(FakeLogServer::calls.size(), 1u);
    EXPECT_EQ(FakeLogServer::calls[0].args[4], Variant(""));
    EXPECT_EQ(FakeLogServer::calls[0].args[5], Variant(""));
}

// A boolean false or a non-boolean answer reads as false, while the integer -1 reads as true.
TEST_F(WriteOpLogTest, AnswersWhatTheServerReports) {
    FakeLogServer::answer = Variant(false);
    EXPECT_FALSE(WriteOpLog(Bound("A=1"), "C00207", 5, "x"));
    FakeLogServer::answer = Variant(std::int32_t{-1});
    EXPECT_TRUE(WriteOpLog(Bound("A=1"), "C00207", 5, "x"));
    FakeLogServer::answer = Variant("not a boolean");
    EXPECT_FALSE(WriteOpLog(Bound("A=1"), "C00207", 5, "x"));
}

// Three failures follow: the server throws, no descriptor is bound (the server is never called, so
// the count stays 1), and no class is registered. Each returns false and leaves the pending error
// untouched.
TEST_F(WriteOpLogTest, FailuresAnswerFalseAndLeaveAPendingErrorAsItWas) {
    const ComError pending(5, "DozUdCardItem.CardItemUpdate.Update",
                           "当前的项目在单据自定义项目表中被使用！");
    automation::ErrorRecord::Current().Set(pending);

    FakeLogServer::failing = true;
    EXPECT_FALSE(WriteOpLog(Bound("A=1"), "C00207", 5, "x"));
    EXPECT_EQ(FakeLogServer::calls.size(), 1u);

    EXPECT_FALSE(WriteOpLog(dozud::CDataSource(), "C00207", 5, "x"));  // no descriptor bound
    EXPECT_EQ(FakeLogServer::calls.size(), 1u);

    complus::UnregisterLocalClass(kProgId);
    EXPECT_FALSE(WriteOpLog(Bound("A=1"), "C00207", 5, "x"));  // no log server

    EXPECT_EQ(automation::ErrorRecord::Current().Number, 5);
    EXPECT_EQ(automation::ErrorRecord::Current().Source, pending.Source());
    EXPECT_EQ(automation::ErrorRecord::Current().Description, pending.Description());
}

// With Supported attributes, the fake made inside a TransactionScope joins that scope's
// transaction.
TEST_F(WriteOpLogTest, TheServerRunsInTheCallersTransaction) {
    Register({complus::TransactionAttribute::Supported});
    {
        complus::TransactionScope scope;
        EXPECT_TRUE(WriteOpLog(Bound("A=1"), "C00207", 5, "x"));
        ASSERT_EQ(FakeLogServer::calls.size(), 1u);
        EXPECT_TRUE(FakeLogServer::calls[0].inTransaction);
        EXPECT_EQ(FakeLogServer::calls[0].transaction, &scope.GetTransaction());
        scope.SetComplete();
    }
    // Outside every context the server is made plainly and has no transaction to join.
    EXPECT_TRUE(WriteOpLog(Bound("A=1"), "C00207", 5, "x"));
    ASSERT_EQ(FakeLogServer::calls.size(), 2u);
    EXPECT_FALSE(FakeLogServer::calls[1].inTransaction);
}

}  // namespace
