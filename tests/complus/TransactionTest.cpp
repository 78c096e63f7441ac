/*
 * Tests the transaction behaviour of classes registered with a transaction attribute. Each test
 * registers Body classes whose Run executes a lambda, creates objects through complus, and reads
 * the Journal to see which fake participants committed or rolled back, and in what order. Enlist
 * attaches a FakeResourceManager to whatever transaction is current on the calling thread, so it
 * only works from inside a transactional call or a TransactionScope. The fixture unregisters every
 * progId it defined when it is destroyed, so the same names, such as "Test.Root", can be redefined
 * by each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VariantPrinter.h"
#include "automation/ComError.h"
#include "complus/Activation.h"
#include "complus/ClassRegistry.h"
#include "complus/InterceptedObject.h"
#include "complus/ObjectContext.h"
#include "complus/Status.h"
#include "complus/Transaction.h"
#include "complus/TransactionScope.h"

namespace {

using automation::Args;
using automation::ComError;
using automation::ObjectRef;
using automation::Variant;
using complus::GetObjectContext;
using complus::TransactionAttribute;

// What the fake participants saw, in order: "commit a", "rollback b", ...
class Journal {
public:
    // Every access takes the lock, so an event recorded from any thread is appended whole, in a
    // single order.
    void Add(std::string event) {
        const std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    // Returns a copy made under the lock, so callers compare a snapshot rather than a vector that
    // may still grow.
    std::vector<std::string> Events() const {
        const std::lock_guard lock(mutex_);
        return events_;
    }

private:
    // Mutable so that the const Events can still lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// A participant that records its outcome; it can be told to fail its commit.
class FakeResourceManager : public complus::ResourceManager {
public:
    FakeResourceManager(std::string name, Journal& journal, bool failCommit)
        : name_(std::move(name)), journal_(journal), failCommit_(failCommit) {}
    // A failing commit records "commit failed <name>" before it throws, so the journal shows the
    // attempt ahead of any rollback the transaction makes next. The error's description, "<name>
    // cannot commit", is the text that tests expect to reach the caller.
    void Commit() override {
        if (failCommit_) {
            journal_.Add("commit failed " + name_);
            throw ComError(automation::E_FAIL, "FakeResourceManager", name_ + " cannot commit");
        }
        journal_.Add("commit " + name_);
    }
    // Rollback must not throw, so it only records the event.
    void Rollback() noexcept override { journal_.Add("rollback " + name_); }

private:
    std::string name_;
    Journal& journal_;
    bool failCommit_;
};

// An object whose method "Run" (one optional argument) runs the test's code inside the call.
class Body : public automation::Object {
public:
    using Code = std::function<Variant(const Variant& argument)>;
    // The function is stored by value, so every object made by a class factory runs a copy of the
    // same test lambda.
    explicit Body(Code code) : code_(std::move(code)) {}
    std::string_view TypeName() const override { return "Body"; }
    const automation::DispatchTable& Dispatch() const override {
        static const automation::DispatchTable table = [] {
            automation::DispatchTable t;
            t.Method<Body>(
                "Run", {{"Argument", false, true}},
                +[](Body& self, Args& a) { return self.code_(a.empty() ? Variant() : a[0]); });
            return t;
        }();
        return table;
    }

private:
    Code code_;
};

class TransactionTest : public ::testing::Test {
protected:
    // Runs even when a test fails part-way, so each class defined here is always unregistered
    // before the next test.
    ~TransactionTest() override {
        for (const auto& progId : defined_) complus::UnregisterLocalClass(progId);
    }

    // Registers a local class whose "Run" runs `code`.
    void Define(const std::string& progId, TransactionAttribute attribute, std::function<void()> code) {
        // Wraps code that returns nothing into a Body::Code that ignores its argument and answers
        // an empty Variant.
        DefineReturning(progId, attribute, [code = std::move(code)](const Variant&) {
            code();
            return Variant();
        });
    }
    void DefineReturning(const std::string& progId, TransactionAttribute attribute, Body::Code code) {
        // The factory captures code by copy, but the test lambdas capture test locals by
        // reference, so objects of these classes must not be called after their test returns.
        complus::RegisterLocalClass(progId, {attribute, complus::ThreadingModel::Apartment},
                                    [code] { return std::make_shared<Body>(code); });
        // Remembered only so that the destructor can unregister it.
        defined_.push_back(progId);
    }

    // Enlists a fake participant in the current transaction.
    void Enlist(const std::string& name, bool failCommit = false) {
        // Throws instead of ignoring the request, so an Enlist placed outside any transaction
        // makes the call fail visibly.
        complus::Transaction* transaction = complus::CurrentTransaction();
        if (transaction == nullptr)
            throw ComError(automation::E_FAIL, "test", "no transaction to enlist " + name);
        // The name serves both as the participant's key and as the name shown in the journal.
        transaction->Enlist(name, std::make_shared<FakeResourceManager>(name, journal, failCommit));
    }

    // Answers 0 when no transaction is current. Tests treat 0 as "none", so they expect real ids
    // to be non-zero.
    static std::uint64_t CurrentId() {
        const complus::Transaction* transaction = complus::CurrentTransaction();
        return transaction != nullptr ? transaction->Id() : 0;
    }

    // Answers the ComError that call raised. If nothing is raised, the test is marked failed and
    // ComError(0) comes back, so the caller's checks on the number or description also fail
    // instead of crashing.
    static ComError ErrorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const ComError& e) {
            return e;
        }
        ADD_FAILURE() << "no error was raised";
        return ComError(0);
    }

    // Public to tests so that they can read Events directly.
    Journal journal;

private:
    std::vector<std::string> defined_;
};

using Events = std::vector<std::string>;

// ---- votes of a root call ----

struct VoteCase {
    // Each vote is cast in order on the root's context. A later vote can replace an earlier one,
    // as the table rows show.
    std::vector<complus::Vote> votes;  // cast in this order
    bool raise;                        // the call ends by an exception after voting
    bool commits;
};

// Prints a case as, for example, "votes { SetAbort SetComplete }, then raises -> commits". kNames
// is indexed by the Vote's integer value, so it relies on the enumerators having these values, in
// this order, starting at None.
void PrintTo(const VoteCase& c, std::ostream* os) {
    static const char* const kNames[] = {"None", "SetComplete", "SetAbort", "EnableCommit", "DisableCommit"};
    *os << "votes {";
    for (const auto vote : c.votes) *os << ' ' << kNames[static_cast<int>(vote)];
    *os << " }" << (c.raise ? ", then raises" : "") << (c.commits ? " -> commits" : " -> rolls back");
}

class VoteTableTest : public TransactionTest, public ::testing::WithParamInterface<VoteCase> {};

// Runs one root call per row, with a single participant "db", and checks the one outcome. For
// example, {SetAbort, SetComplete} with a raise commits, because the last vote stands even though
// the call ends by an exception, while {} with a raise rolls back and {} without one commits.
TEST_P(VoteTableTest, TheStandingVoteDecidesWhenTheRootCallEnds) {
    const VoteCase& c = GetParam();
    Define("Test.Root", TransactionAttribute::Required, [&] {
        Enlist("db");
        // A Required class's call always has a context here, so the pointer is dereferenced
        // without a check.
        complus::ObjectContext& context = *GetObjectContext();
        for (const auto vote : c.votes) {
            switch (vote) {
                case complus::Vote::SetComplete:
                    context.SetComplete();
                    break;
                case complus::Vote::SetAbort:
                    context.SetAbort();
                    break;
                case complus::Vote::EnableCommit:
                    context.EnableCommit();
                    break;
                case complus::Vote::DisableCommit:
                    context.DisableCommit();
                    break;
                case complus::Vote::None:
                    break;
            }
        }
        // Number 5 is checked below to show that the call's own error, not a transaction error,
        // reaches the caller.
        if (c.raise) throw ComError(5, "Test.Root.Run", "business rule");
    });
    const ObjectRef root = complus::CreateObject("Test.Root");
    if (c.raise)
        EXPECT_EQ(ErrorOf([&] { root->Call("Run", {}); }).Number(), 5)
            << "the call's own error reaches the caller";
    else
        root->Call("Run", {});
    // Exactly one event is expected: the single participant either commits or rolls back, never
    // both.
    EXPECT_EQ(journal.Events(), Events{c.commits ? "commit db" : "rollback db"});
}

using complus::Vote;
// Rows are {votes, raise, commits}. DisableCommit without a raise rolls back, while EnableCommit
// commits whether or not the call raises.
INSTANTIATE_TEST_SUITE_P(
    Votes, VoteTableTest,
    ::testing::Values(VoteCase{{Vote::SetComplete}, false, true}, VoteCase{{Vote::SetAbort}, false, false},
                      VoteCase{{Vote::SetComplete}, true, true}, VoteCase{{Vote::SetAbort}, true, false},
                      VoteCase{{Vote::EnableCommit}, false, true}, VoteCase{{Vote::EnableCommit}, true, true},
                      VoteCase{{Vote::DisableCommit}, false, false}, VoteCase{{}, false, true},
                      VoteCase{{}, true, false}, VoteCase{{Vote::SetAbort, Vote::SetComplete}, true, true},
                      VoteCase{{Vote::SetComplete, Vote::SetAbort}, false, false}));

// Three participants enlist and the root votes to commit, but b fails. The caller gets b's E_FAIL
// error.
TEST_F(TransactionTest, ACommitErrorPropagatesAndTheRestRollBack) {
    Define("Test.Root", TransactionAttribute::Required, [&] {
        Enlist("a");
        Enlist("b", /*failCommit=*/true);
        Enlist("c");
        GetObjectContext()->SetComplete();
    });
    const ComError e = ErrorOf([] { complus::CreateObject("Test.Root")->Call("Run", {}); });
    EXPECT_EQ(e.Number(), automation::E_FAIL);
    EXPECT_EQ(e.Description(), "b cannot commit");
    // Commits run in enlistment order and stop at the first failure. The failing participant and
    // the ones after it are then rolled back, while a, already committed, is not rolled back.
    EXPECT_EQ(journal.Events(), (Events{"commit a", "commit failed b", "rollback b", "rollback c"}));
}

// The call votes SetComplete and then raises its own error, yet the commit failure is what reaches
// the caller.
TEST_F(TransactionTest, ACommitErrorReplacesTheErrorOfACallThatVotedToCommit) {
    Define("Test.Root", TransactionAttribute::Required, [&] {
        Enlist("a", /*failCommit=*/true);
        GetObjectContext()->SetComplete();
        throw ComError(5, "Test.Root.Run", "business rule");
    });
    EXPECT_EQ(ErrorOf([] { complus::CreateObject("Test.Root")->Call("Run", {}); }).Description(),
              "a cannot commit");
}

// ---- which transaction a call runs in ----

TEST_F(TransactionTest, EveryCallOfAPlainlyCreatedRequiredObjectIsARoot) {
    // The same object is called twice from outside any call. Each call is a root with a new
    // transaction that ends when the call does, so the journal names are numbered by the count of
    // calls (db1, db2).
    std::vector<std::uint64_t> ids;
    Define("Test.Root", TransactionAttribute::Required, [&] {
        EXPECT_TRUE(GetObjectContext()->IsRoot());
        ids.push_back(CurrentId());
        Enlist("db" + std::to_string(ids.size()));
        GetObjectContext()->SetComplete();
    });
    const ObjectRef root = complus::CreateObject("Test.Root");
    root->Call("Run", {});
    root->Call("Run", {});
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], 0u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(journal.Events(), (Events{"commit db1", "commit db2"}));
    // Once the calls return, no context or transaction is left current on the test thread.
    EXPECT_EQ(GetObjectContext(), nullptr);
    EXPECT_EQ(complus::CurrentTransaction(), nullptr);
}

// An object made through the caller's context joins the caller's transaction. It gets the same id,
// is not a root, and its vote alone does not end the transaction.
TEST_F(TransactionTest, CreateInstanceSharesTheCallersTransaction) {
    std::uint64_t rootId = 0, childId = 0;
    bool childIsRoot = true;
    Define("Test.Child", TransactionAttribute::Required, [&] {
        childId = CurrentId();
        childIsRoot = GetObjectContext()->IsRoot();
        Enlist("child");
        GetObjectContext()->SetComplete();
    });
    Define("Test.Root", TransactionAttribute::Required, [&] {
        rootId = CurrentId();
        Enlist("root");
        GetObjectContext()->CreateInstance("Test.Child")->Call("Run", {});
        EXPECT_TRUE(journal.Events().empty()) << "the child's call does not end the transaction";
        GetObjectContext()->SetComplete();
    });
    complus::CreateObject("Test.Root")->Call("Run", {});
    EXPECT_EQ(childId, rootId);
    EXPECT_FALSE(childIsRoot);
    // Both participants commit when the root's call ends, in the order they enlisted.
    EXPECT_EQ(journal.Events(), (Events{"commit root", "commit child"}));
}

// CreateObject inside a call ignores the caller's transaction. The child's own root transaction
// commits when the child's call ends, before the root aborts its own.
TEST_F(TransactionTest, PlainCreationInsideACallGivesAnObjectWithItsOwnTransaction) {
    std::uint64_t rootId = 0, childId = 0;
    Define("Test.Child", TransactionAttribute::Required, [&] {
        childId = CurrentId();
        EXPECT_TRUE(GetObjectContext()->IsRoot());
        Enlist("child");
        GetObjectContext()->SetComplete();
    });
    Define("Test.Root", TransactionAttribute::Required, [&] {
        rootId = CurrentId();
        Enlist("root");
        complus::CreateObject("Test.Child")->Call("Run", {});
        // Checked mid-call: only the child's transaction has ended at this point.
        EXPECT_EQ(journal.Events(), Events{"commit child"}) << "the child's transaction ended with its call";
        GetObjectContext()->SetAbort();
    });
    complus::CreateObject("Test.Root")->Call("Run", {});
    EXPECT_NE(childId, 0u);
    EXPECT_NE(childId, rootId);
    EXPECT_EQ(journal.Events(), (Events{"commit child", "rollback root"}));
}

// Even though it is made through the caller's context, a RequiresNew child is the root of a fresh
// transaction. Its abort rolls back only its own participant, and the outer transaction still
// commits.
TEST_F(TransactionTest, RequiresNewBeginsATransactionEvenInsideOne) {
    std::uint64_t rootId = 0, childId = 0;
    Define("Test.Child", TransactionAttribute::RequiresNew, [&] {
        childId = CurrentId();
        EXPECT_TRUE(GetObjectContext()->IsRoot());
        Enlist("child");
        GetObjectContext()->SetAbort();
    });
    Define("Test.Root", TransactionAttribute::Required, [&] {
        rootId = CurrentId();
        Enlist("root");
        GetObjectContext()->CreateInstance("Test.Child")->Call("Run", {});
        GetObjectContext()->SetComplete();
    });
    complus::CreateObject("Test.Root")->Call("Run", {});
    EXPECT_NE(childId, 0u);
    EXPECT_NE(childId, rootId);
    EXPECT_EQ(journal.Events(), (Events{"rollback child", "commit root"}));
}

// A Supported object always has a context and is never a root. Made through CreateInstance it runs
// in the caller's transaction (rootId); made through CreateObject it runs with none (0). The order
// in seen follows the two calls.
TEST_F(TransactionTest, SupportedJoinsWhenThereIsATransactionAndRunsWithoutOtherwise) {
    std::vector<std::uint64_t> seen;
    Define("Test.Supported", TransactionAttribute::Supported, [&] {
        // A failed ASSERT only returns from this lambda, not from the test.
        ASSERT_NE(GetObjectContext(), nullptr);
        EXPECT_FALSE(GetObjectContext()->IsRoot());
        EXPECT_EQ(GetObjectContext()->IsInTransaction(), CurrentId() != 0);
        seen.push_back(CurrentId());
    });
    std::uint64_t rootId = 0;
    Define("Test.Root", TransactionAttribute::Required, [&] {
        rootId = CurrentId();
        GetObjectContext()->CreateInstance("Test.Supported")->Call("Run", {});
        complus::CreateObject("Test.Supported")->Call("Run", {});
    });
    complus::CreateObject("Test.Root")->Call("Run", {});
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{rootId, 0}));
}

// A NotSupported object made through the scope's context runs with no transaction. When its call
// returns, the scope's transaction is current again.
TEST_F(TransactionTest, NotSupportedRunsOutsideTheCallersTransaction) {
    bool ran = false;
    Define("Test.Outside", TransactionAttribute::NotSupported, [&] {
        ASSERT_NE(GetObjectContext(), nullptr);
        EXPECT_FALSE(GetObjectContext()->IsInTransaction());
        EXPECT_EQ(complus::CurrentTransaction(), nullptr);
        ran = true;
    });
    // The scope makes a root context and a transaction current on the test thread for the rest of
    // the test.
    complus::TransactionScope scope;
    scope.Context().CreateInstance("Test.Outside")->Call("Run", {});
    EXPECT_TRUE(ran);
    EXPECT_EQ(complus::CurrentTransaction(), &scope.GetTransaction())
        << "the caller's context is current again";
}

// A class without an attribute is handed back as the Body itself, shown by the successful cast, so
// its call sees the caller's context unchanged.
TEST_F(TransactionTest, AClassWithoutAttributeIsNotInterceptedAndRunsInItsCallersContext) {
    const complus::ObjectContext* seen = nullptr;
    Define("Test.Plain", TransactionAttribute::None, [&] { seen = GetObjectContext(); });
    complus::TransactionScope scope;
    const ObjectRef plain = scope.Context().CreateInstance("Test.Plain");
    EXPECT_TRUE(std::dynamic_pointer_cast<Body>(plain));
    plain->Call("Run", {});
    EXPECT_EQ(seen, &scope.Context());
}

// The outer call receives the object itself and calls Run on it again without an argument. The
// inner call runs in the same transaction but is not a root, and it does not end the transaction.
// Only the outer call enlists and votes, so "db" commits once.
TEST_F(TransactionTest, ACallThatReentersItsObjectStaysInItsTransaction) {
    std::vector<std::pair<std::uint64_t, bool>> calls;  // transaction and root of each call
    DefineReturning("Test.Root", TransactionAttribute::Required, [&](const Variant& self) {
        calls.emplace_back(CurrentId(), GetObjectContext()->IsRoot());
        if (self.IsObject()) {
            Enlist("db");
            self.AsObject()->Call("Run", {});
            GetObjectContext()->SetComplete();
        }
        return Variant();
    });
    const ObjectRef root = complus::CreateObject("Test.Root");
    // The object passes itself as the argument, which is what makes the outer call take the
    // reentrant branch.
    root->Call("Run", {root});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].second);
    EXPECT_EQ(calls[1].first, calls[0].first);
    EXPECT_FALSE(calls[1].second);
    EXPECT_EQ(journal.Events(), Events{"commit db"});
}

// ---- votes of objects that joined ----

TEST_F(TransactionTest, AnObjectThatJoinedAndAbortedDoomsTheTransaction) {
    // The joined child votes SetAbort, which dooms the shared transaction even though the root
    // later votes SetComplete.
    Define("Test.Child", TransactionAttribute::Required, [&] { GetObjectContext()->SetAbort(); });
    Define("Test.Root", TransactionAttribute::Required, [&] {
        Enlist("root");
        const ObjectRef child = GetObjectContext()->CreateInstance("Test.Child");
        child->Call("Run", {});
        // A second call into the doomed transaction is refused with CONTEXT_E_ABORTING before it
        // runs.
        EXPECT_EQ(ErrorOf([&] { child->Call("Run", {}); }).Number(), complus::CONTEXT_E_ABORTING)
            << "no further call enters a doomed transaction";
        GetObjectContext()->SetComplete();
    });
    // The root's caller gets CONTEXT_E_ABORTED, and the root's participant is rolled back despite
    // the root's SetComplete.
    const ComError e = ErrorOf([] { complus::CreateObject("Test.Root")->Call("Run", {}); });
    EXPECT_EQ(e.Number(), complus::CONTEXT_E_ABORTED);
    EXPECT_EQ(journal.Events(), Events{"rollback root"});
}

// A joined Supported child raises without voting. The root catches the error and votes to commit,
// and the transaction commits.
TEST_F(TransactionTest, AnErrorOfAJoinedCallThatCastNoVoteLeavesTheOutcomeToTheRoot) {
    Define("Test.Child", TransactionAttribute::Supported,
           [&] { throw ComError(5, "Test.Child", "handled"); });
    Define("Test.Root", TransactionAttribute::Required, [&] {
        Enlist("root");
        EXPECT_EQ(
            ErrorOf([&] { GetObjectContext()->CreateInstance("Test.Child")->Call("Run", {}); }).Number(), 5);
        GetObjectContext()->SetComplete();
    });
    complus::CreateObject("Test.Root")->Call("Run", {});
    EXPECT_EQ(journal.Events(), Events{"commit root"});
}

// The child joins the root's transaction and is handed out as the result. That transaction ends
// when the root's call returns, so a later call to the child is refused with CONTEXT_E_ABORTING,
// and the description names the child's class.
TEST_F(TransactionTest, AnObjectOutlivingItsCreatorsTransactionRefusesCalls) {
    Define("Test.Child", TransactionAttribute::Required, [] {});
    DefineReturning("Test.Root", TransactionAttribute::Required,
                    [](const Variant&) { return Variant(GetObjectContext()->CreateInstance("Test.Child")); });
    const ObjectRef child = complus::CreateObject("Test.Root")->Call("Run", {}).AsObject();
    const ComError e = ErrorOf([&] { child->Call("Run", {}); });
    EXPECT_EQ(e.Number(), complus::CONTEXT_E_ABORTING);
    EXPECT_NE(e.Description().find("Test.Child"), std::string::npos) << e.Description();
}

// ---- the interceptor ----

TEST_F(TransactionTest, TheInterceptorListsTheObjectsMembersAndInterceptsCallsThroughThem) {
    // The object from CreateObject still reports Body's type name and dispatch table. Find is
    // given lower-case "run", so the test expects the name lookup to ignore case. Invoking Run
    // through the table still runs the call in a RequiresNew transaction, so seen becomes
    // non-zero.
    std::uint64_t seen = 0;
    Define("Test.Root", TransactionAttribute::RequiresNew, [&] { seen = CurrentId(); });
    const ObjectRef root = complus::CreateObject("Test.Root");
    EXPECT_EQ(root->TypeName(), "Body");
    const automation::DispatchTable& table = root->Dispatch();
    ASSERT_NE(table.Find("run", automation::InvokeKind::Method), nullptr);
    Args none;
    table.Invoke(*root, root->TypeName(), "Run", automation::InvokeKind::Method, none);
    EXPECT_NE(seen, 0u);
}

// inside signals that the other thread is in the call, and checked holds that call open until the
// test thread has looked. The other thread's context is therefore live while the test thread sees
// none.
TEST_F(TransactionTest, ContextsBelongToTheirThread) {
    std::latch inside(1), checked(1);
    Define("Test.Root", TransactionAttribute::Required, [&] {
        inside.count_down();
        checked.wait();
    });
    std::thread caller([] { complus::CreateObject("Test.Root")->Call("Run", {}); });
    inside.wait();
    EXPECT_EQ(GetObjectContext(), nullptr);
    EXPECT_EQ(complus::CurrentTransaction(), nullptr);
    checked.count_down();
    caller.join();
}

// ---- TransactionScope ----

TEST_F(TransactionTest, ATransactionScopeEndsByItsVote) {
    {
        complus::TransactionScope scope;
        EXPECT_EQ(complus::CurrentTransaction(), &scope.GetTransaction());
        EXPECT_TRUE(scope.Context().IsRoot());
        Enlist("kept");
        scope.SetComplete();
    }
    {
        complus::TransactionScope scope;
        Enlist("undone");
        scope.SetAbort();
    }
    // The throw runs the scope's destructor, which rolls back "failed"; the same exception then
    // reaches EXPECT_THROW.
    EXPECT_THROW(
        {
            complus::TransactionScope scope;
            Enlist("failed");
            throw ComError(5);
        },
        ComError);
    EXPECT_EQ(journal.Events(), (Events{"commit kept", "rollback undone", "rollback failed"}));
    EXPECT_EQ(complus::CurrentTransaction(), nullptr);
}

// End reports the commit failure, and afterwards no transaction is current. A second End does
// nothing, and the scope's destructor raises nothing either.
TEST_F(TransactionTest, ATransactionScopeReportsACommitError) {
    complus::TransactionScope scope;
    Enlist("a", /*failCommit=*/true);
    scope.SetComplete();
    EXPECT_EQ(ErrorOf([&] { scope.End(); }).Description(), "a cannot commit");
    EXPECT_EQ(complus::CurrentTransaction(), nullptr);
    scope.End();  // ended already: nothing happens
}

// An inner scope begins its own root transaction rather than joining the outer one, and it commits
// independently of the outer abort.
TEST_F(TransactionTest, TransactionScopesNestAsIndependentRoots) {
    complus::TransactionScope outer;
    Enlist("outer");
    {
        complus::TransactionScope inner;
        EXPECT_NE(inner.GetTransaction().Id(), outer.GetTransaction().Id());
        Enlist("inner");
        inner.SetComplete();
    }
    // Destroying the inner scope makes the outer transaction current again.
    EXPECT_EQ(complus::CurrentTransaction(), &outer.GetTransaction());
    outer.SetAbort();
    outer.End();
    EXPECT_EQ(journal.Events(), (Events{"commit inner", "rollback outer"}));
}

// ---- Transaction itself ----

TEST_F(TransactionTest, ATransactionKeepsOneParticipantPerKeyAndEndsOnce) {
    // A transaction keeps the first participant enlisted under a key. Enlisting "second" under the
    // same key answers the first one, and "second" is never recorded.
    const auto transaction = complus::Transaction::Begin();
    const auto first = std::make_shared<FakeResourceManager>("first", journal, false);
    EXPECT_EQ(transaction->Enlist("Provider=SQLite;Data Source=a.db", first), first);
    EXPECT_EQ(transaction->Enlist("Provider=SQLite;Data Source=a.db",
                                  std::make_shared<FakeResourceManager>("second", journal, false)),
              first);
    EXPECT_EQ(transaction->Find("Provider=SQLite;Data Source=a.db"), first);
    EXPECT_EQ(transaction->Find("other"), nullptr);
    // Each Begin gives a distinct id.
    EXPECT_NE(complus::Transaction::Begin()->Id(), transaction->Id());

    // The second Rollback adds no event, which shows that the transaction ends only once.
    transaction->Rollback();
    transaction->Rollback();
    EXPECT_TRUE(transaction->Ended());
    EXPECT_EQ(transaction->Find("Provider=SQLite;Data Source=a.db"), nullptr) << "participants are released";
    // Once ended, the transaction refuses Commit and new participants with E_UNEXPECTED.
    EXPECT_EQ(ErrorOf([&] { transaction->Commit(); }).Number(), complus::E_UNEXPECTED);
    EXPECT_EQ(ErrorOf([&] { transaction->Enlist("late", first); }).Number(), complus::E_UNEXPECTED);
    EXPECT_EQ(journal.Events(), Events{"rollback first"});
}

}  // namespace
