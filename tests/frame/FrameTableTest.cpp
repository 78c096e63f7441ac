// The frame of every public method: error source, entry vote, access check and the transaction's
// outcome, observed through a recording security service and a recording transaction participant.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "automation/NamedValues.h"
#include "complus/Activation.h"
#include "complus/ClassRegistry.h"
#include "complus/ObjectContext.h"
#include "complus/ServerExports.h"
#include "complus/Transaction.h"
#include "frame/ErrorSource.h"

using namespace automation;

namespace {

// Descriptor passed first to every call and expected verbatim at the security service; its connect
// string names an in-memory SQLite database, so no file is needed.
constexpr const char* kDsn =
    "ConnectString={Provider=SQLite;Data Source=:memory:};DBMS Name=SQLite;DBMS Version=3;LANGUAGE=CHS;"
    "UserName=admin;UserID=1";

// Transaction participant that writes how the transaction ended into the string it points at; the
// recording service enlists one so that seen.outcome shows commit or rollback.
struct Outcome : complus::ResourceManager {
    std::string* log;
    explicit Outcome(std::string* l) : log(l) {}
    void Commit() override { *log = "commit"; }
    void Rollback() noexcept override { *log = "rollback"; }
};

// What the security service saw on its last AccessCheck.
struct Seen {
    bool called = false;
    std::string descriptor, source;
    std::int32_t objectType = 0, operation = 0, mask = 0;
    bool flag = false;
    complus::Vote vote = complus::Vote::None;
    bool inTransaction = false;
    std::string outcome;  // filled when the transaction ends
};

// The service object is made by the registered factory, so the tests read what it saw through
// these globals; SetUp resets both before each test.
Seen seen;
// While false, the recorded AccessCheck throws E_ACCESSDENIED, which ends each call of the table
// test at the check.
bool allow = false;

// Registered under QAVBase.SecurityInfo for this suite, so the component's access check reaches it
// by late-bound dispatch and its arguments can be inspected.
class RecordingSecurity final : public Object {
public:
    std::string_view TypeName() const override { return "SecurityInfo"; }
    const DispatchTable& Dispatch() const override {
        // The dispatch table is built once, on first use; the handler reads its arguments by
        // position: descriptor, object type, operation, mask, flag and source.
        static const DispatchTable table = [] {
            DispatchTable t;
            t.Method<RecordingSecurity>(
                "AccessCheck",
                {{"sDsn"}, {"ObjectType", true}, {"Operation", true}, {"Mask", true}, {"Flag"}, {"Source", true}},
                +[](RecordingSecurity&, Args& a) {
                    seen.called = true;
                    seen.descriptor = a[0].ToString();
                    seen.objectType = a[1].ToInt32();
                    seen.operation = a[2].ToInt32();
                    seen.mask = a[3].ToInt32();
                    seen.flag = a[4].ToBool();
                    seen.source = a[5].ToString();
                    // The vote standing in the object context at the moment of the check is what
                    // the cases compare with entryVote; the enlisted Outcome records the
                    // transaction's end later.
                    if (auto* ctx = complus::GetObjectContext()) seen.vote = ctx->StandingVote();
                    if (auto* tx = complus::CurrentTransaction()) {
                        seen.inTransaction = true;
                        tx->Enlist("recorder", std::make_shared<Outcome>(&seen.outcome));
                    }
                    // Throwing with the source the caller passed lets the test compare the error's
                    // source with the one the frame set before the check.
                    if (!allow) throw ComError(E_ACCESSDENIED, seen.source, "denied by the test");
                    return Variant(true);
                });
            return t;
        }();
        return table;
    }
};

// Finds the file of the loaded library that exports DllGetClassObject and canonicalizes its path,
// so registration names the binary under test.
std::string LibraryPath() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&DllGetClassObject), &info);
    return std::filesystem::canonical(info.dli_fname).string();
}

class Frame : public testing::Test {
protected:
    // Points CARDITEM_REGISTRY at a per-process temporary file before registering the component,
    // then binds QAVBase.SecurityInfo to RecordingSecurity locally; TearDownTestSuite undoes the
    // binding and deletes the file.
    static void SetUpTestSuite() {
        registry_ = std::filesystem::temp_directory_path() / ("frame-registry-" + std::to_string(getpid()) + ".json");
        setenv("CARDITEM_REGISTRY", registry_.c_str(), 1);
        ASSERT_EQ(DllRegisterServer(LibraryPath().c_str()), S_OK);
        complus::RegisterLocalClass("QAVBase.SecurityInfo", {}, [] { return std::make_shared<RecordingSecurity>(); });
    }
    static void TearDownTestSuite() {
        complus::UnregisterLocalClass("QAVBase.SecurityInfo");
        std::filesystem::remove(registry_);
    }
    void SetUp() override {
        seen = Seen{};
        allow = false;
    }
    static inline std::filesystem::path registry_;
};

Variant Bag() { return Variant(NamedValues::New()); }

struct FrameCase {
    const char* progId;
    const char* method;
    std::vector<Variant> args;  // after the descriptor
    const char* source;         // the source at the access check; "previous" = left unchanged
    std::int32_t mask;          // 0: no access check
    complus::Vote entryVote;
    const char* outcome;        // the transaction's end when the check refuses: "" = no transaction
};

const char* const kInfo = "DOZUDCardItem.CardItemInfo";
const char* const kUpdate = "DOZUDCardItem.CardItemUpdate";
using complus::Vote;

// For each public method, the row gives the source expected at the check, the mask, the vote
// standing at entry and how a refused call's transaction ends. CardItemInfo rows have no
// transaction and mask 0x200000; CardItemUpdate rows roll back. Some methods check with another
// method's source, and both GetGroupCardItems rows leave the source at "previous" with no vote.
const FrameCase kCases[] = {
    {kInfo, "GetList", {}, "DozUdCardItem.CardItemInfo.Getlist", 0x200000, Vote::SetComplete, ""},
    {kInfo, "GetDeviceList", {}, "DozUdCardItem.CardItemInfo.GetDeviceList", 0x200000, Vote::SetComplete, ""},
    {kInfo, "GetDefineItemList", {}, "DozUdCardItem.CardItemInfo.GetDefineItemList", 0x200000, Vote::SetComplete, ""},
    {kInfo, "GetDeviceDefineItemList", {}, "DozUdCardItem.CardItemInfo.GetDefineItemList", 0x200000,
     Vote::SetComplete, ""},
    {kInfo, "GetDetail", {Variant(1)}, "DozUdCardItem.CardItemInfo.GetDetail", 0x200000, Vote::SetComplete, ""},
    {kInfo, "GetDetailByNumber", {Variant("01")}, "DozUdCardItem.CardItemInfo.GetDetailByNumber", 0x200000,
     Vote::SetComplete, ""},
    {kInfo, "GetGroupCardItems_1", {Variant(1)}, "previous", 0x200000, Vote::None, ""},
    {kInfo, "GetGroupCardItems", {Variant(1)}, "previous", 0x200000, Vote::None, ""},
    {kInfo, "GetItemClass", {}, "DozUdCardItem.CardItemInfo.GetItemClass", 0x200000, Vote::SetComplete, ""},
    {kInfo, "GetFileContent", {Variant(42), Variant(ByteArray{})}, "DozUdCardItem.CardItemInfo.GetFileContent",
     0x200000, Vote::SetComplete, ""},
    {kUpdate, "Create", {Bag()}, "DozUdCardItem.CardItemUpdate.Create", 0x20000, Vote::SetAbort, "rollback"},
    {kUpdate, "CreateGroupItem", {Bag()}, "DozUdCardItem.CardItemUpdate.CreateCreateGroupItem", 0x20000,
     Vote::SetAbort, "rollback"},
    {kUpdate, "DeviceCreate", {Bag()}, "DozUdCardItem.CardItemUpdate.Create", 0x20000, Vote::SetAbort, "rollback"},
    {kUpdate, "CreateDeviceGroupItem", {Bag()}, "DozUdCardItem.CardItemUpdate.CreateCreateGroupItem", 0x20000,
     Vote::SetAbort, "rollback"},
    {kUpdate, "Update", {Variant(1), Bag()}, "DozUdCardItem.CardItemUpdate.Update", 0x400000, Vote::SetAbort,
     "rollback"},
    {kUpdate, "DeviceUpdate", {Variant(1), Bag()}, "DozUdCardItem.CardItemUpdate.DeviceUpdate", 0x400000,
     Vote::SetAbort, "rollback"},
    {kUpdate, "Delete", {Variant(7)}, "DozUdCardItem.CardItemUpdate.Delete", 0x10000, Vote::SetAbort, "rollback"},
    {kUpdate, "DeleteGroupItem", {Bag()}, "DozUdCardItem.CardItemUpdate.DeleteGroupItem", 0x10000, Vote::SetAbort,
     "rollback"},
    {kUpdate, "DeleteDeviceGroupItem", {Bag()}, "DozUdCardItem.CardItemUpdate.DeleteDeviceGroupItem", 0x10000,
     Vote::SetAbort, "rollback"},
    {kUpdate, "DeleteCardItem", {Variant(1)}, "DozUdCardItem.CardItemUpdate.DeleteCardItem", 0x10000, Vote::SetAbort,
     "rollback"},
    {kUpdate, "DeleteDeviceItem", {Variant(1)}, "DozUdCardItem.CardItemUpdate.DeleteCardItem", 0x10000,
     Vote::SetAbort, "rollback"},
};

TEST_F(Frame, EveryMethodSetsItsSourceVotesAndChecksItsMask) {
    for (const FrameCase& c : kCases) {
        SCOPED_TRACE(c.method);
        seen = Seen{};
        // A known source is set first so rows expecting "previous" prove the method left it
        // unchanged.
        dozud::SetErrorSource("previous");
        ObjectRef object = complus::CreateObject(c.progId);
        // The descriptor always goes first, followed by the row's own arguments.
        Args args{Variant(kDsn)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        try {
            object->Invoke(c.method, InvokeKind::Method, args);
            ADD_FAILURE() << "the refused access check did not end the call";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), E_ACCESSDENIED);
            EXPECT_EQ(e.Source(), c.source);
        }
        ASSERT_TRUE(seen.called);
        EXPECT_EQ(seen.descriptor, kDsn);
        // Every method checks object type 30 and operation 2 with the flag true; only the mask and
        // source differ between rows.
        EXPECT_EQ(seen.objectType, 30);
        EXPECT_EQ(seen.operation, 2);
        EXPECT_EQ(seen.mask, c.mask);
        EXPECT_TRUE(seen.flag);
        EXPECT_EQ(seen.source, c.source);
        EXPECT_EQ(seen.vote, c.entryVote);
        // A transaction is expected exactly when the row names an outcome, so an empty outcome
        // also asserts that none was open.
        EXPECT_EQ(seen.inTransaction, std::string(c.outcome) != "");
        EXPECT_EQ(seen.outcome, c.outcome);
    }
}

// With the check allowed, Delete returns an empty Variant and its transaction commits, even though
// SetAbort was the vote standing at the check.
TEST_F(Frame, DeleteIsItsFrameAndCommits) {
    allow = true;
    ObjectRef object = complus::CreateObject(kUpdate);
    Args args{Variant(kDsn), Variant(7)};
    EXPECT_TRUE(object->Invoke("Delete", InvokeKind::Method, args).IsEmpty());
    EXPECT_EQ(seen.vote, complus::Vote::SetAbort);
    EXPECT_EQ(seen.outcome, "commit");
}

// An unknown name fails with DISP_E_UNKNOWNNAME. A descriptor repeating a key fails with 457
// before any access check, as seen.called stays false.
TEST_F(Frame, UnknownMethodAndBadDescriptor) {
    ObjectRef object = complus::CreateObject(kUpdate);
    Args args{Variant(kDsn)};
    try {
        object->Invoke("NoSuchMethod", InvokeKind::Method, args);
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), DISP_E_UNKNOWNNAME);
    }
    Args repeated{Variant("LANGUAGE=CHS;Language=CHT"), Variant(7)};
    try {
        object->Invoke("Delete", InvokeKind::Method, repeated);
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), 457);
        EXPECT_FALSE(seen.called);
    }
}

// The error source is held per thread: a new thread reads an empty source while the main thread
// keeps its own.
TEST_F(Frame, ErrorSourceIsPerThread) {
    dozud::SetErrorSource("main thread");
    std::string other = "unset";
    std::thread([&] { other = dozud::CurrentErrorSource(); }).join();
    EXPECT_EQ(other, "");
    EXPECT_EQ(dozud::CurrentErrorSource(), "main thread");
}

}  // namespace
