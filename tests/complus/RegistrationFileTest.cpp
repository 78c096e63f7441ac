/*
 * Tests RegistrationFile, the JSON store of class entries, against a file in a temporary folder
 * made by ScopedRegistry. Entries round-trip with every field, and ProgIDs and class ids match in
 * any letter case. Registering either key again replaces the old entry, and Unregister removes by
 * predicate and reports the count. Invalid entries are refused before the file is written, and
 * damaged files raise errors naming the file. Concurrent writers using separate instances lose no
 * entry.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "ScopedRegistry.h"
#include "automation/ComError.h"
#include "complus/RegistrationFile.h"

namespace {

using automation::ComError;
using complus::ClassEntry;
using complus::RegistrationFile;
using complus::ThreadingModel;
using complus::TransactionAttribute;

// Builds a valid entry. The defaults give no transaction, apartment threading and an absolute
// library path, so each case varies only the field under test.
ClassEntry Entry(std::string progId, std::string clsid,
                 TransactionAttribute transaction = TransactionAttribute::None,
                 std::string library = "/opt/carditem/lib/libserver.so") {
    return ClassEntry{std::move(progId),  std::move(clsid), {transaction, ThreadingModel::Apartment},
                      std::move(library), "ServerLib",      "5.0"};
}

class RegistrationFileTest : public ::testing::Test {
protected:
    // std::ofstream truncates, so each call replaces the whole text of the file.
    void Write(const std::string& text) { std::ofstream(registry.File()) << text; }

    // Declared before file, whose initializer reads registry.File(). Members are initialized in
    // declaration order, so swapping the two would hand file a path not yet set.
    ScopedRegistry registry;
    RegistrationFile file{registry.File()};
};

// Read gives the entries back in registration order with every field unchanged, including the
// second entry's lowercase class id. A separate instance on the same path reads the same list.
TEST_F(RegistrationFileTest, RoundTripKeepsEveryField) {
    const std::vector<ClassEntry> entries{
        ClassEntry{"Dozud.Info",
                   "{0A1B2C3D-0000-4000-8000-000000000001}",
                   {TransactionAttribute::Supported, ThreadingModel::Apartment},
                   "/srv/lib/libdozud.so",
                   "DOZUD",
                   "5.0"},
        ClassEntry{"Dozud.Update",
                   "{0a1b2c3d-0000-4000-8000-000000000002}",
                   {TransactionAttribute::RequiresNew, ThreadingModel::Both},
                   "/srv/lib/libdozud.so",
                   "DOZUD",
                   "5.0"},
        ClassEntry{"Other.Thing",
                   "{0A1B2C3D-0000-4000-8000-000000000003}",
                   {TransactionAttribute::NotSupported, ThreadingModel::Neutral},
                   "/srv/lib/libother.so",
                   "",
                   ""},
    };
    file.Register(entries);

    EXPECT_EQ(file.Read(), entries);
    EXPECT_EQ(RegistrationFile(registry.File()).Read(), entries) << "a second reader sees the same";
    ASSERT_TRUE(file.Find("dozud.update"));
    EXPECT_EQ(file.Find("dozud.update")->attributes.transaction, TransactionAttribute::RequiresNew);
    ASSERT_TRUE(file.Find("{0A1B2C3D-0000-4000-8000-000000000002}"))
        << "class ids compare without regard to case";
    EXPECT_FALSE(file.Find("Dozud.Missing"));
}

// With no file, Read gives an empty list. Unregister removes nothing and writes no file, even with
// a predicate that matches everything.
TEST_F(RegistrationFileTest, MissingFileHoldsNoClasses) {
    EXPECT_TRUE(file.Read().empty());
    EXPECT_EQ(file.Unregister([](const ClassEntry&) { return true; }), 0u);
    EXPECT_FALSE(std::filesystem::exists(registry.File())) << "nothing removed, nothing written";
}

// SUITE.ALPHA matches Suite.Alpha by ProgID, and the lowercase ...0b id matches Beta's class id,
// so each new entry replaces one old entry. Two entries remain, carrying the new ProgIDs and
// attributes.
TEST_F(RegistrationFileTest, RegisteringAgainReplacesTheSameProgIdOrClassId) {
    file.Register({Entry("Suite.Alpha", "{00000000-0000-4000-8000-00000000000A}"),
                   Entry("Suite.Beta", "{00000000-0000-4000-8000-00000000000B}")});
    // Same ProgID in other case with a new class id, and a new ProgID with Beta's class id.
    file.Register(
        {Entry("SUITE.ALPHA", "{00000000-0000-4000-8000-0000000000AA}", TransactionAttribute::Required),
         Entry("Suite.Gamma", "{00000000-0000-4000-8000-00000000000b}")});

    const auto entries = file.Read();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].progId, "SUITE.ALPHA");
    EXPECT_EQ(entries[0].attributes.transaction, TransactionAttribute::Required);
    EXPECT_EQ(entries[1].progId, "Suite.Gamma");
}

TEST_F(RegistrationFileTest, UnregisterRemovesOnlyWhatIsAskedFor) {
    file.Register({Entry("Suite.Alpha", "{00000000-0000-4000-8000-00000000000A}", {}, "/lib/a.so"),
                   Entry("Suite.Beta", "{00000000-0000-4000-8000-00000000000B}", {}, "/lib/b.so"),
                   Entry("Suite.Gamma", "{00000000-0000-4000-8000-00000000000C}", {}, "/lib/a.so")});

    // The predicate sees every entry. Alpha and Gamma share /lib/a.so, so the count is 2 and only
    // Beta is left.
    EXPECT_EQ(file.Unregister([](const ClassEntry& e) { return e.library == "/lib/a.so"; }), 2u);
    const auto entries = file.Read();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].progId, "Suite.Beta");
}

// Refused in turn: an empty ProgID, a blank inside the ProgID, a class id without braces, a
// non-hex digit, and a relative library path. Each is passed together with a valid entry, yet the
// file never appears, so the whole call is refused before anything is written, the valid entry
// included. The E_INVALIDARG text quotes the bad entry's ProgID.
TEST_F(RegistrationFileTest, InvalidEntriesAreRefusedBeforeTheFileIsTouched) {
    const std::vector<ClassEntry> invalid{
        Entry("", "{00000000-0000-4000-8000-00000000000A}"),
        Entry("Has Blank", "{00000000-0000-4000-8000-00000000000A}"),
        Entry("Suite.Alpha", "00000000-0000-4000-8000-00000000000A"),
        Entry("Suite.Alpha", "{00000000-0000-4000-8000-00000000000G}"),
        Entry("Suite.Alpha", "{00000000-0000-4000-8000-00000000000A}", {}, "relative/lib.so"),
    };
    for (const auto& entry : invalid) {
        try {
            file.Register({Entry("Suite.Fine", "{00000000-0000-4000-8000-0000000000FF}"), entry});
            ADD_FAILURE() << "accepted " << entry.progId << " " << entry.clsid << " " << entry.library;
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), automation::E_INVALIDARG);
            EXPECT_NE(e.Description().find("Class entry \"" + entry.progId + "\""), std::string::npos)
                << e.Description();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(registry.File()));
}

// Structural damage gives E_FAIL with the file's path in the description. A well-formed entry with
// an unknown transaction name gives E_INVALIDARG, whose text is checked only for that name.
TEST_F(RegistrationFileTest, DamagedFilesAreReportedWithTheirName) {
    struct Case {
        const char* text;
        automation::HRESULT number;
        const char* mentions;
    };
    const std::vector<Case> cases{
        {"{ not json", automation::E_FAIL, "not valid JSON"},
        {"[]", automation::E_FAIL, "not an object"},
        {R"({"classes": {}})", automation::E_FAIL, "\"classes\" is not an array"},
        {R"({"classes": [{"ProgID": "A.B", "Library": "/x.so"}]})", automation::E_FAIL, "has no \"CLSID\""},
        {R"({"classes": [{"ProgID": "A.B", "CLSID": 7, "Library": "/x.so"}]})", automation::E_FAIL,
         "\"CLSID\" is not a string"},
        {R"({"classes": [{"ProgID": "A.B", "CLSID": "{00000000-0000-4000-8000-00000000000A}", "Library": "/x.so",
             "Transaction": "Sometimes"}]})",
         automation::E_INVALIDARG, "Unknown transaction attribute \"Sometimes\""},
    };
    for (const auto& c : cases) {
        Write(c.text);
        try {
            file.Read();
            ADD_FAILURE() << "read " << c.text;
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), c.number) << c.text;
            EXPECT_NE(e.Description().find(c.mentions), std::string::npos) << e.Description();
            if (c.number == automation::E_FAIL) {
                EXPECT_NE(e.Description().find(registry.File().string()), std::string::npos)
                    << e.Description();
            }
        }
    }
}

// Attribute values parse in any letter case, and an extra version key is accepted. ToString gives
// the canonical spelling back.
TEST_F(RegistrationFileTest, AttributeNamesParseWithoutRegardToCase) {
    Write(R"({"version": 1, "classes": [{"ProgID": "A.B", "CLSID": "{00000000-0000-4000-8000-00000000000A}",
              "Library": "/x.so", "Transaction": "requiresnew", "ThreadingModel": "FREE"}]})");
    const auto entries = file.Read();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].attributes.transaction, TransactionAttribute::RequiresNew);
    EXPECT_EQ(entries[0].attributes.threading, ThreadingModel::Free);
    EXPECT_EQ(complus::ToString(TransactionAttribute::NotSupported), "NotSupported");
}

// Eight threads each register 25 entries through their own instance. Class ids are zero-padded
// from t*1000+i; thread 3, entry 7 gives ...-000000003007, so all 200 ProgIDs and ids differ. A
// Register that overwrote another thread's write would leave fewer than 200. Only the file and its
// lock file may remain in the folder.
TEST_F(RegistrationFileTest, ConcurrentWritersLoseNothing) {
    constexpr int kThreads = 8, kEach = 25;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            RegistrationFile own(registry.File());  // each registration opens and locks on its own
            for (int i = 0; i < kEach; ++i) {
                char clsid[64];
                std::snprintf(clsid, sizeof clsid, "{00000000-0000-4000-8000-%012d}", t * 1000 + i);
                own.Register({Entry("Writer" + std::to_string(t) + ".Class" + std::to_string(i), clsid)});
            }
        });
    }
    for (auto& w : writers) w.join();

    std::set<std::string> progIds;
    for (const auto& e : file.Read()) progIds.insert(e.progId);
    EXPECT_EQ(progIds.size(), static_cast<std::size_t>(kThreads * kEach));

    std::set<std::string> leftOver;
    for (const auto& f : std::filesystem::directory_iterator(registry.Folder()))
        leftOver.insert(f.path().filename());
    EXPECT_EQ(leftOver, (std::set<std::string>{"registry.json", "registry.json.lock"}))
        << "no temporary file is left";
}

// When set, CARDITEM_REGISTRY decides the path. Set to an empty path it counts as unset, and the
// path falls back to carditem-registry.json in the runtime library's folder. The path is read
// inside the scope, before the variable is restored.
TEST(RegistryPathTest, EnvironmentFirstThenBesideTheRuntimeLibrary) {
    {
        const ScopedRegistry registry;
        EXPECT_EQ(complus::RegistryPath(), registry.File());
    }
    std::filesystem::path path;
    {
        const ScopedRegistry empty{std::filesystem::path()};  // set but empty counts as unset
        path = complus::RegistryPath();
    }

    EXPECT_EQ(path.filename(), "carditem-registry.json");
    EXPECT_TRUE(std::filesystem::equivalent(path.parent_path(), COMPLUS_LIBRARY_DIR)) << path;
}

}  // namespace
