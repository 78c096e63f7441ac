/*
 * Tests complus shared property groups. They form a process-wide set of named groups, each holding
 * properties both by name and by position, reached through SharedPropertyGroupManager directly or
 * through late-bound calls. A group keeps the isolation and release modes it was made with. A
 * later CreatePropertyGroup writes those modes and the exists flag back through its by-reference
 * arguments. Concurrency tests run their code in Body objects registered as local classes, so each
 * Run passes through activation's interception, which is the call that LockMethod holds the group
 * for.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

#include "VariantPrinter.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"
#include "complus/Activation.h"
#include "complus/ClassRegistry.h"
#include "complus/SharedPropertyGroupManager.h"
#include "complus/TransactionScope.h"

namespace {

using automation::Args;
using automation::ComError;
using automation::ObjectRef;
using automation::Ref;
using automation::Variant;
using complus::SharedProperty;
using complus::SharedPropertyGroup;
using complus::SharedPropertyGroupManager;

// Groups live as long as the process: every run of a test names its groups afresh.
std::string Unique(const std::string& name) {
    // The count runs across all tests and repeats in the process, so Spm.Modes becomes
    // Spm.Modes#1, then #2 on a repeat. Reusing a name would find an existing group with its old
    // modes and properties.
    static std::atomic<int> runs{0};
    return name + "#" + std::to_string(++runs);
}

// A new group, made with the given isolation and release with the process.
Ref<SharedPropertyGroup> FreshGroup(const std::string& name, std::int32_t isolation) {
    std::int32_t release = complus::Process;
    // Starts true, so the check below proves that CreatePropertyGroup wrote false.
    bool exists = true;
    auto group = SharedPropertyGroupManager().CreatePropertyGroup(name, isolation, release, exists);
    EXPECT_FALSE(exists) << name;
    return group;
}

// An object whose "Run" runs the test's code, intercepted without a transaction.
class Body : public automation::Object {
public:
    explicit Body(std::function<void()> code) : code_(std::move(code)) {}
    std::string_view TypeName() const override { return "Body"; }
    const automation::DispatchTable& Dispatch() const override {
        // Built once, on first use, and shared by every Body. Run calls the stored code with no
        // arguments and answers an empty Variant.
        static const automation::DispatchTable table = [] {
            automation::DispatchTable t;
            t.Method<Body>(
                "Run", {}, +[](Body& self, Args&) {
                    self.code_();
                    return Variant();
                });
            return t;
        }();
        return table;
    }

private:
    std::function<void()> code_;
};

// For its lifetime, maps a ProgID to a factory making a Body that runs code, and withdraws it on
// destruction. The factory captures code by copy, so the caller's function need not outlive the
// registration.
class LocalClass {
public:
    LocalClass(std::string progId, std::function<void()> code) : progId_(std::move(progId)) {
        complus::RegisterLocalClass(
            progId_, {complus::TransactionAttribute::NotSupported, complus::ThreadingModel::Both},
            [code] { return std::make_shared<Body>(code); });
    }
    ~LocalClass() { complus::UnregisterLocalClass(progId_); }

private:
    std::string progId_;
};

// The second create asks for other modes but gets the same group, and its isolation and release
// are overwritten with LockMethod and Process. Group finds the name only as written.
TEST(SharedPropertyTest, AnExistingGroupKeepsItsModesAndReportsThem) {
    const std::string name = Unique("Spm.Modes");
    SharedPropertyGroupManager manager;
    std::int32_t isolation = complus::LockMethod, release = complus::Process;
    bool exists = true;
    const auto first = manager.CreatePropertyGroup(name, isolation, release, exists);
    EXPECT_FALSE(exists);

    isolation = complus::LockSetGet;
    release = complus::Standard;
    const auto again = SharedPropertyGroupManager().CreatePropertyGroup(name, isolation, release, exists);
    EXPECT_TRUE(exists);
    EXPECT_EQ(again, first) << "every manager refers to the process's groups";
    EXPECT_EQ(isolation, complus::LockMethod);
    EXPECT_EQ(release, complus::Process);
    EXPECT_EQ(manager.Group(name), first);
    EXPECT_THROW(manager.Group(automation::LowerAscii(name)), ComError) << "group names compare as written";
}

// Each pair has one mode out of range: isolation 2 or -1, or release 2. A refused call leaves no
// group behind, as the final Group failure shows.
TEST(SharedPropertyTest, InvalidModesAreRefused) {
    for (const auto& [isolation, release] :
         std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}, {-1, 0}, {0, 2}}) {
        std::int32_t i = isolation, r = release;
        bool exists = false;
        try {
            SharedPropertyGroupManager().CreatePropertyGroup("Spm.Invalid", i, r, exists);
            ADD_FAILURE() << isolation << "/" << release << " accepted";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), automation::E_INVALIDARG);
        }
    }
    EXPECT_THROW(SharedPropertyGroupManager().Group("Spm.Invalid"), ComError) << "no group was made";
}

// Name "1" and position 1 are different properties. A new property holds an empty Variant, and
// negative positions are accepted as well.
TEST(SharedPropertyTest, PropertiesByNameAndByPositionAreSeparate) {
    const auto group = FreshGroup(Unique("Spm.Separate"), complus::LockSetGet);
    bool exists = true;
    const auto named = group->CreateProperty("1", exists);
    EXPECT_FALSE(exists);
    EXPECT_TRUE(named->Value().IsEmpty());
    const auto positioned = group->CreatePropertyByPosition(1, exists);
    EXPECT_FALSE(exists);
    EXPECT_NE(named, positioned);

    named->PutValue("by name");
    positioned->PutValue(std::int32_t{72});
    EXPECT_EQ(group->CreateProperty("1", exists), named);
    EXPECT_TRUE(exists);
    EXPECT_EQ(group->CreatePropertyByPosition(1, exists), positioned);
    EXPECT_TRUE(exists);
    EXPECT_EQ(group->Property("1")->Value(), Variant("by name"));
    EXPECT_EQ(group->PropertyByPosition(1)->Value(), Variant(std::int32_t{72}));
    EXPECT_EQ(group->CreatePropertyByPosition(-5, exists)->Value(), Variant()) << "any position will do";
}

// Property names match as written, so "present" is missing although "Present" exists. Each miss
// gives E_INVALIDARG with a text naming the group and the key.
TEST(SharedPropertyTest, AbsentPropertiesAndGroupsRaiseNamingThem) {
    const auto group = FreshGroup(Unique("Spm.Absent"), complus::LockSetGet);
    bool exists = false;
    group->CreateProperty("Present", exists);
    struct Case {
        std::function<void()> call;
        std::string mentions;
    };
    const std::vector<Case> cases{
        {[&] { group->Property("present"); }, "\"" + group->Name() + "\" has no property named \"present\""},
        {[&] { group->PropertyByPosition(72); }, "\"" + group->Name() + "\" has no property at position 72"},
        {[] { SharedPropertyGroupManager().Group("Spm.NoSuchGroup"); }, "\"Spm.NoSuchGroup\""},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.mentions;
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), automation::E_INVALIDARG);
            EXPECT_NE(e.Description().find(c.mentions), std::string::npos) << e.Description();
        }
    }
}

// Three managers: two ProgID spellings and one from a context's CreateInstance. Each must be the
// manager itself, not a wrapper, and all reach the same process-wide group.
TEST(SharedPropertyTest, ReachableByProgIdAndByName) {
    const std::string name = Unique("Spm.ByName");
    complus::TransactionScope scope;
    const std::vector<ObjectRef> managers{
        complus::CreateObject("MTxSpm.SharedPropertyGroupManager.1"),
        complus::CreateObject("mtxspm.sharedpropertygroupmanager.1"),
        scope.Context().CreateInstance("MtxSpm.SharedPropertyGroupManager.1")};
    for (std::size_t i = 0; i < managers.size(); ++i) {
        const ObjectRef& manager = managers[i];
        ASSERT_TRUE(std::dynamic_pointer_cast<SharedPropertyGroupManager>(manager)) << "not intercepted";
        const bool first = i == 0;

        // The first call makes the group with LockMethod; later calls ask for LockSetGet and are told
        // the group's own mode through the by-reference arguments.
        Args args{name, std::int32_t{first ? complus::LockMethod : complus::LockSetGet},
                  std::int32_t{complus::Process}, !first};
        const ObjectRef group =
            manager->Invoke("CreatePropertyGroup", automation::InvokeKind::Method, args).AsObject();
        ASSERT_TRUE(group);
        EXPECT_EQ(args[1], Variant(std::int32_t{complus::LockMethod}));
        EXPECT_EQ(args[3], Variant(!first)) << "fExists is written back";

        // The position property's exists flag is written back too. Its value goes 1, 2, 3 over the
        // three passes, set through the lowercase "value" name, and the final check reads it as 3.
        Args position{std::int32_t{3}, first};
        const ObjectRef property =
            group->Invoke("CreatePropertyByPosition", automation::InvokeKind::Method, position).AsObject();
        EXPECT_EQ(position[1], Variant(!first));
        property->PutProperty("value",
                              std::int32_t{first ? 1 : property->GetProperty("Value").ToInt32() + 1});

        EXPECT_EQ(manager->Call("Group", {name}).AsObject(), group);
        EXPECT_EQ(group->Call("PropertyByPosition", {std::int32_t{3}}).AsObject(), property);
        // Lowercase createproperty still dispatches. Group and Property give back the very objects
        // the creates returned.
        Args named{"Total", first};
        const ObjectRef total =
            group->Invoke("createproperty", automation::InvokeKind::Method, named).AsObject();
        EXPECT_EQ(named[1], Variant(!first));
        EXPECT_EQ(group->Call("Property", {"Total"}).AsObject(), total);
    }
    EXPECT_EQ(SharedPropertyGroupManager().Group(name)->PropertyByPosition(3)->Value(),
              Variant(std::int32_t{3}));
}

// An empty member name reaches Value for both put and get.
TEST(SharedPropertyTest, ValueIsTheDefaultMember) {
    const auto group = FreshGroup(Unique("Spm.Default"), complus::LockSetGet);
    bool exists = false;
    const ObjectRef property = group->CreateProperty("P", exists);
    property->PutProperty("", "seven");
    EXPECT_EQ(property->GetProperty("Value"), Variant("seven"));
    EXPECT_EQ(property->GetProperty(""), Variant("seven"));
}

TEST(SharedPropertyTest, EightThreadsIncrementingUnderLockMethodGiveTheExactTotal) {
    constexpr int kThreads = 8, kCalls = 400;
    const auto group = FreshGroup(Unique("Spm.Counter"), complus::LockMethod);
    // Each call reads and then writes; under LockMethod the group stays locked between the two.
    const LocalClass incrementer("Test.SpmIncrementer", [name = group->Name()] {
        std::int32_t isolation = complus::LockSetGet, release = complus::Process;
        bool exists = false;
        const auto own = SharedPropertyGroupManager().CreatePropertyGroup(name, isolation, release, exists);
        const auto count = own->CreateProperty("Count", exists);
        const std::int32_t value = exists ? count->Value().ToInt32() : 0;
        std::this_thread::yield();
        count->PutValue(value + 1);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            // One object per thread, created through activation so that every Run is intercepted.
            const ObjectRef object = complus::CreateObject("Test.SpmIncrementer");
            for (int i = 0; i < kCalls; ++i) object->Call("Run", {});
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(group->Property("Count")->Value().ToInt32(), kThreads * kCalls);
}

TEST(SharedPropertyTest, LockMethodKeepsOtherThreadsOutUntilTheCallEnds) {
    const auto group = FreshGroup(Unique("Spm.Held"), complus::LockMethod);
    bool exists = false;
    const auto property = group->CreateProperty("State", exists);
    // The writer counts down after its first write and sleeps 50 ms before the second. The main
    // thread reads as soon as the latch opens, so it sees "done" only if that read waited for Run
    // to return.
    std::latch written(1);
    const LocalClass writer("Test.SpmWriter", [&] {
        property->PutValue("half done");
        written.count_down();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        property->PutValue("done");
    });
    std::thread call([] { complus::CreateObject("Test.SpmWriter")->Call("Run", {}); });
    written.wait();
    EXPECT_EQ(property->Value(), Variant("done")) << "the reader waited for the writer's call to end";
    call.join();
}

// Eight threads released together by the latch share one LockSetGet group. Only one
// CreateProperty("Shared") may report a new property. Positions t*200+i give each thread its own
// range; thread 2 writes 400 to 599. Every read must therefore see the thread's own value, and the
// highest position is 7*200+199 = 1599.
TEST(SharedPropertyTest, ManyThreadsShareOneGroupByNameAndPosition) {
    constexpr int kThreads = 8, kEach = 200;
    const auto group = FreshGroup(Unique("Spm.Crowd"), complus::LockSetGet);
    std::atomic<int> madeShared{0};
    std::atomic<int> mismatches{0};
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            bool exists = true;
            group->CreateProperty("Shared", exists);
            if (!exists) ++madeShared;
            for (int i = 0; i < kEach; ++i) {
                const std::int32_t position = t * kEach + i;
                group->CreatePropertyByPosition(position, exists)->PutValue(position);
                group->CreateProperty("P" + std::to_string(position), exists)
                    ->PutValue(std::to_string(position));
            }
            for (int i = 0; i < kEach; ++i) {
                const std::int32_t position = t * kEach + i;
                if (group->PropertyByPosition(position)->Value() != Variant(position)) ++mismatches;
                if (group->Property("P" + std::to_string(position))->Value() !=
                    Variant(std::to_string(position)))
                    ++mismatches;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(madeShared.load(), 1) << "exactly one thread made the shared property";
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(group->PropertyByPosition(kThreads * kEach - 1)->Value(), Variant(kThreads * kEach - 1));
}

}  // namespace
