/*
 * Exercises complus activation end to end. Each fixture test has ScopedRegistry point
 * CARDITEM_REGISTRY at a fresh file and registers the test server there. CreateObject then
 * resolves names through that file, loads the server library and returns its objects, intercepting
 * the transactional ones. The tests cover lookup in any letter case, errors for unknown names and
 * broken libraries, local classes taking precedence, and when FreeUnusedLibraries unmaps a server.
 * Further fixtures cover the build's own registry and the carditem-regsvr tool, run as a child
 * process.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "ScopedRegistry.h"
#include "automation/ComError.h"
#include "complus/Activation.h"
#include "complus/ClassRegistry.h"
#include "complus/InterceptedObject.h"
#include "complus/RegistrationFile.h"
#include "complus/ServerRegistration.h"
#include "complus/Status.h"
#include "complus/TransactionScope.h"

namespace {

using automation::ComError;
using automation::ObjectRef;
using complus::ClassEntry;
using complus::RegistrationFile;
using complus::TransactionAttribute;

const std::string kServer = COMPLUS_TEST_SERVER;
const std::string kRetainedServer = COMPLUS_TEST_RETAINED_SERVER;

// Whether the library is mapped into the process right now.
bool IsLoaded(const std::string& library) {
    // RTLD_NOLOAD loads nothing: dlopen succeeds only if the library is already mapped, and then
    // it raises the reference count. The dlclose puts the count back; without it the check itself
    // would keep a server from being unloaded.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    ::dlclose(handle);
    return true;
}

// Runs a failing call and hands back its error.
template <class Call>
ComError ErrorOf(Call&& call) {
    // Exceptions of other types pass through. If call returns normally, the failure is recorded
    // and ComError(0) is returned, so the caller's checks still run and fail against number 0.
    try {
        call();
    } catch (const ComError& e) {
        return e;
    }
    ADD_FAILURE() << "no error was raised";
    return ComError(0);
}

class ActivationTest : public ::testing::Test {
protected:
    // The registry member exists before SetUp runs, so RegisterServer writes into this test's
    // temporary file, not whatever CARDITEM_REGISTRY named before.
    void SetUp() override { complus::RegisterServer(kServer); }

    ScopedRegistry registry;
};

TEST_F(ActivationTest, RegistrationWritesTheServersClassesWithItsAbsolutePath) {
    const auto entries = RegistrationFile().Read();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].progId, "ComplusTest.Counter");
    EXPECT_EQ(entries[0].attributes.transaction, TransactionAttribute::None);
    EXPECT_EQ(entries[1].progId, "ComplusTest.Worker");
    EXPECT_EQ(entries[1].attributes.transaction, TransactionAttribute::Required);
    EXPECT_EQ(entries[1].attributes.threading, complus::ThreadingModel::Both);
    for (const auto& e : entries) {
        EXPECT_EQ(e.library, kServer);
        EXPECT_EQ(e.typeLibrary, "ComplusTest");
        EXPECT_EQ(e.typeLibraryVersion, "1.0");
    }
}

// ProgIDs, braced class ids and member names all match in any letter case. Each pass makes a new
// object, so its count starts again at 1.
TEST_F(ActivationTest, CreatesThroughTheRegistrationFileByAnySpellingOfTheName) {
    for (const char* name :
         {"ComplusTest.Counter", "COMPLUSTEST.COUNTER", "complustest.counter",
          "{6B1F2C10-7A51-4A51-9C3E-000000000001}", "{6b1f2c10-7a51-4a51-9c3e-000000000001}"}) {
        const ObjectRef counter = complus::CreateObject(name);
        ASSERT_TRUE(counter) << name;
        EXPECT_EQ(counter->Call("Increment", {}).ToInt32(), 1) << name;
        EXPECT_EQ(counter->Call("increment", {}).ToInt32(), 2) << name;
        EXPECT_EQ(counter->TypeName(), "Counter");
        EXPECT_FALSE(std::dynamic_pointer_cast<complus::InterceptedObject>(counter))
            << "a class without a transaction attribute is handed out as made";
    }
}

// Created plainly, each call on the intercepted Worker is a root call in a transaction of its own,
// so two calls see two ids. Created through a scope's context, it joins the scope's transaction
// and is not the root.
TEST_F(ActivationTest, AServersTransactionalClassIsIntercepted) {
    const ObjectRef worker = complus::CreateObject("ComplusTest.Worker");
    ASSERT_TRUE(std::dynamic_pointer_cast<complus::InterceptedObject>(worker));
    const auto first = worker->Call("TransactionId", {}).ToInt64();
    EXPECT_NE(first, 0) << "plainly created, it begins its own transaction";
    EXPECT_TRUE(worker->Call("IsRoot", {}).ToBool());
    EXPECT_NE(worker->Call("TransactionId", {}).ToInt64(), first) << "one transaction per root call";

    complus::TransactionScope scope;
    const ObjectRef inside = scope.Context().CreateInstance("complustest.worker");
    EXPECT_EQ(inside->Call("TransactionId", {}).ToInt64(),
              static_cast<std::int64_t>(scope.GetTransaction().Id()));
    EXPECT_FALSE(inside->Call("IsRoot", {}).ToBool());
}

TEST_F(ActivationTest, UnknownProgIdIsAnInvalidClassString) {
    const ComError e = ErrorOf([] { complus::CreateObject("QAVBase.NoSuchThing"); });
    EXPECT_EQ(e.Number(), automation::CO_E_CLASSSTRING);
    EXPECT_NE(e.Description().find("Invalid class string"), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find("QAVBase.NoSuchThing"), std::string::npos) << e.Description();
}

// A miss is not remembered: the class is found once registered and is missing again once
// unregistered.
TEST_F(ActivationTest, SeesClassesRegisteredAfterItFirstLooked) {
    EXPECT_EQ(ErrorOf([] { complus::CreateObject("ComplusTestRetained.Counter"); }).Number(),
              automation::CO_E_CLASSSTRING);
    complus::RegisterServer(kRetainedServer);
    EXPECT_EQ(complus::CreateObject("ComplusTestRetained.Counter")->Call("Increment", {}).ToInt32(), 1);
    complus::UnregisterServer(kRetainedServer);
    EXPECT_EQ(ErrorOf([] { complus::CreateObject("ComplusTestRetained.Counter"); }).Number(),
              automation::CO_E_CLASSSTRING);
}

// Only entries with the removed library's path go; the two left both belong to the retained
// server.
TEST_F(ActivationTest, UnregisteringAServerLeavesOtherServersClasses) {
    complus::RegisterServer(kRetainedServer);
    complus::UnregisterServer(kServer);
    const auto entries = RegistrationFile().Read();
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& e : entries) EXPECT_EQ(e.library, kRetainedServer);
}

// Every case registers the same class id, and registering a known class id replaces its entry, so
// each case overwrites the one before. A library that cannot be opened, or that lacks
// DllGetClassObject, gives REGDB_E_CLASSNOTREG with the library's path in the text. A real server
// asked for a class it lacks gives CLASS_E_CLASSNOTAVAILABLE naming the class id.
TEST_F(ActivationTest, LoadFailuresNameTheLibraryAndTheReason) {
    struct Case {
        const char* progId;
        std::string library;
        automation::HRESULT number;
        std::string mentions;
    };
    const std::vector<Case> cases{
        {"Broken.Missing", "/nonexistent/libmissing.so", automation::REGDB_E_CLASSNOTREG,
         "cannot open shared object file"},
        {"Broken.NoExports", COMPLUS_AUTOMATION_LIBRARY, automation::REGDB_E_CLASSNOTREG,
         "does not export DllGetClassObject"},
        {"Broken.UnknownClass", kServer, complus::CLASS_E_CLASSNOTAVAILABLE,
         "{6B1F2C10-7A51-4A51-9C3E-0000000000FF}"},
    };
    for (const auto& c : cases) {
        RegistrationFile().Register(
            {ClassEntry{c.progId, "{6B1F2C10-7A51-4A51-9C3E-0000000000FF}", {}, c.library, "", ""}});
        const ComError e = ErrorOf([&] { complus::CreateObject(c.progId); });
        EXPECT_EQ(e.Number(), c.number) << c.progId << ": " << e.Description();
        EXPECT_NE(e.Description().find(c.mentions), std::string::npos) << e.Description();
        if (c.number == automation::REGDB_E_CLASSNOTREG) {
            EXPECT_NE(e.Description().find(c.library), std::string::npos) << e.Description();
        }
    }
}

// The local class is registered under the ProgID in other letter case and still wins over the
// file's entry. UnregisterLocalClass answers true only when it removed something, after which the
// file's Counter comes back.
TEST_F(ActivationTest, LocalClassesComeFirstAndCanBeWithdrawn) {
    struct Double : automation::Object {
        std::string_view TypeName() const override { return "Double"; }
        const automation::DispatchTable& Dispatch() const override {
            static const automation::DispatchTable table;
            return table;
        }
    };
    complus::RegisterLocalClass("complustest.COUNTER", {}, [] { return std::make_shared<Double>(); });
    EXPECT_EQ(complus::CreateObject("ComplusTest.Counter")->TypeName(), "Double");
    EXPECT_TRUE(complus::UnregisterLocalClass("ComplusTest.Counter"));
    EXPECT_FALSE(complus::UnregisterLocalClass("ComplusTest.Counter"));
    EXPECT_EQ(complus::CreateObject("ComplusTest.Counter")->TypeName(), "Counter");
}

// The first call unloads servers left unused by earlier tests, so the load below is fresh. A live
// object keeps its server mapped. Once the last reference is gone, FreeUnusedLibraries unloads the
// server and counts it, and the next activation loads it anew, so the serial restarts at 1.
TEST_F(ActivationTest, AServerIsUnloadedOnlyWhenItSaysItCanBe) {
    complus::FreeUnusedLibraries();
    ObjectRef counter = complus::CreateObject("ComplusTest.Counter");
    EXPECT_TRUE(IsLoaded(kServer));
    complus::FreeUnusedLibraries();
    EXPECT_TRUE(IsLoaded(kServer)) << "one of its objects is alive";
    EXPECT_EQ(counter->Call("Increment", {}).ToInt32(), 1);

    counter.reset();
    EXPECT_GE(complus::FreeUnusedLibraries(), 1u);
    EXPECT_FALSE(IsLoaded(kServer));
    EXPECT_EQ(complus::CreateObject("ComplusTest.Counter")->Call("Serial", {}).ToInt32(), 1)
        << "loaded afresh on the next activation";
}

TEST_F(ActivationTest, ARetainedServerStaysLoaded) {
    complus::RegisterServer(kRetainedServer);
    // The temporary object is destroyed before FreeUnusedLibraries runs, yet the retained server
    // stays mapped, so its serial goes on: a first serial of 1 is followed by 2.
    const std::int32_t serial =
        complus::CreateObject("ComplusTestRetained.Counter")->Call("Serial", {}).ToInt32();
    complus::FreeUnusedLibraries();
    EXPECT_TRUE(IsLoaded(kRetainedServer));
    EXPECT_EQ(complus::CreateObject("ComplusTestRetained.Counter")->Call("Serial", {}).ToInt32(), serial + 1)
        << "the same load of the server made the next object";
}

// The build registers the test servers (carditem_register_server with a REGISTRY of their own).
TEST(BuildRegistrationTest, TheBuildRegistersWhatItBuilds) {
    // Uses the registration file the build wrote, left untouched on exit, and checks that both
    // servers appear with their built paths.
    const ScopedRegistry registry(COMPLUS_TEST_BUILD_REGISTRY);
    const auto counter = RegistrationFile().Find("ComplusTest.Counter");
    const auto retained = RegistrationFile().Find("ComplusTestRetained.Worker");
    const ObjectRef object = complus::CreateObject("ComplusTest.Counter");
    ASSERT_TRUE(counter);
    ASSERT_TRUE(retained);
    EXPECT_EQ(counter->library, kServer);
    EXPECT_EQ(retained->library, kRetainedServer);
    EXPECT_EQ(object->Call("Increment", {}).ToInt32(), 1);
}

class RegsvrToolTest : public ::testing::Test {
protected:
    // Runs carditem-regsvr with the arguments; answers its exit status.
    static int Run(const std::string& arguments) {
        // std::system returns a wait status. WEXITSTATUS means something only after a normal exit,
        // so a tool ended by a signal answers -1.
        const int status =
            std::system((std::string(CARDITEM_REGSVR) + " " + arguments + " >/dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ScopedRegistry registry;  // the tool inherits CARDITEM_REGISTRY
};

TEST_F(RegsvrToolTest, RegistersAndUnregisters) {
    EXPECT_EQ(Run(kServer), 0);
    EXPECT_TRUE(RegistrationFile().Find("ComplusTest.Worker"));
    EXPECT_EQ(Run("-u " + kServer), 0);
    EXPECT_TRUE(RegistrationFile().Read().empty());
}

// A path that does not exist and a library that is not a server both exit with 1, and no argument
// gives some non-zero status. None of these creates the registration file.
TEST_F(RegsvrToolTest, FailsOnALibraryThatIsNotAServer) {
    EXPECT_EQ(Run("/nonexistent/libnothing.so"), 1);
    EXPECT_EQ(Run(COMPLUS_AUTOMATION_LIBRARY), 1);
    EXPECT_NE(Run(""), 0) << "the library is required";
    EXPECT_FALSE(std::filesystem::exists(registry.File()));
}

}  // namespace
