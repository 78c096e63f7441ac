// The real `carditem` and `carditem-regsvr` programs, run as processes: every failure of every
// subcommand ends in one JSON error object on stderr and status 1, with no password in it, and
// leaves the database as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ScratchDatabase.h"

// The process environment, passed to posix_spawn so each program runs with the test's own
// variables.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// What one run of a program left: its exit status and the full text it wrote to stdout and to
// stderr.
struct Outcome {
    int status = -1;  // the exit status; -1 when the program did not exit (a signal, an abort)
    std::string out, err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program of the build (beside this test) with the arguments, collecting what it writes.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
    // Programs are looked up beside the running test binary, found through the Linux
    // /proc/self/exe link, so the test runs the build it belongs to and not anything on PATH.
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
    // The pid in the names keeps separate test processes from sharing files. Runs within one
    // process reuse the same files, and O_TRUNC below empties them each time.
    const fs::path out = fs::temp_directory_path() / ("carditem-cli-" + std::to_string(::getpid()) + ".out");
    const fs::path err = fs::temp_directory_path() / ("carditem-cli-" + std::to_string(::getpid()) + ".err");
    std::vector<std::string> words{(folder / program).string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // posix_spawn wants non-const char pointers. These point into `words`, which lives until the
    // function returns.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptor 1 and then descriptor 2 are opened on the two files, so stdout and
    // stderr land there instead of on the test's terminal.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawn takes argv[0] as a path and does no PATH search, which is why the full path is
    // built above.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return outcome;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // ExpectJsonError wants status 1, so a crash or abort can never pass as a clean failure.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadFile(out);
    outcome.err = ReadFile(err);
    fs::remove(out);
    fs::remove(err);
    return outcome;
}

// The failure is the command line's error form: one JSON object on one line of stderr, nothing on
// stdout, status 1, and the status code asked for (when one is).
void ExpectJsonError(const Outcome& outcome, const char* status = nullptr) {
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    ASSERT_FALSE(outcome.err.empty());
    // The first newline must be the last character, so the error is exactly one line ending in a
    // newline. An empty stream has already been stopped by the assert above.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    // Parsed with exceptions off: bad JSON yields a discarded value, which is not an object, so
    // the next assert fails instead of throwing.
    const auto json = nlohmann::json::parse(outcome.err, nullptr, false);
    ASSERT_TRUE(json.is_object()) << outcome.err;
    const auto& error = json.at("error");
    EXPECT_TRUE(error.at("number").is_number_integer());
    EXPECT_TRUE(error.at("source").is_string());
    EXPECT_FALSE(error.at("description").get<std::string>().empty());
    if (status) {
        EXPECT_EQ(error.at("status"), status) << outcome.err;
    }
    // s3cret is the password placed in several connect strings of the cases below. It must never
    // be echoed back in an error.
    EXPECT_EQ(outcome.err.find("s3cret"), std::string::npos) << outcome.err;
}

class CommandLineTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        database_ = std::make_unique<testsupport::ScratchDatabase>();
        const Outcome init =
            RunProgram("carditem", {"init", "--connect", database_->ConnectString(), "--demo"});
        ASSERT_EQ(init.status, 0) << init.err;
    }
    static void TearDownTestSuite() { database_.reset(); }

    // Builds a --dsn descriptor: the scratch connect string inside braces, the backend's DBMS
    // name, language CHS, and then `tail` appended unchanged, so cases can add user keys or
    // malformed text.
    static std::string Descriptor(const std::string& tail) {
        return "ConnectString={" + database_->ConnectString() +
               "};DBMS Name=" + (database_->IsPostgres() ? "PostgreSQL" : "SQLite") +
               ";DBMS Version=3;LANGUAGE=CHS;" + tail;
    }
    // Counts come back as text. Tests only compare them before and after, never as numbers.
    static std::string Count(const std::string& table) {
        return database_->Scalar("SELECT COUNT(*) FROM " + table);
    }

    static inline std::unique_ptr<testsupport::ScratchDatabase> database_;
};

TEST_F(CommandLineTest, EverySubcommandFailsInJson) {
    // A file inside a folder that does not exist, so opening or creating it fails.
    const std::string missingFolder = "/nonexistent-" + std::to_string(::getpid()) + "/x.db";
    // Port 1 with a two-second timeout makes the connection fail quickly. The password in it lets
    // the cases check that it stays out of the error.
    const std::string unreachable =
        "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x;User ID=u;Password=s3cret;Connect Timeout=2";
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        const char* status;  // nullptr: any
    } cases[] = {
        {"carditem", {"call", "CardItemInfo", "GetList", "3", "--db", missingFolder}, nullptr},
        {"carditem",
         {"call", "CardItemInfo", "GetList", "3", "--connect", "Provider=NoSuch;Data Source=x"},
         "0x800A0E7A"},
        {"carditem", {"call", "CardItemInfo", "GetList", "3", "--connect", unreachable}, nullptr},
        {"carditem",
         {"call", "CardItemInfo", "GetList", "3", "--connect", "Provider=SQLite;Password=s3cret"},
         nullptr},
        {"carditem",
         {"call", "CardItemInfo", "GetList", "3", "--connect", "Provider=SQLite;Password={s3cret"},
         "0x800A0BB9"},
        {"carditem",
         {"call", "CardItemInfo", "GetList", "3", "--connect", database_->ConnectString(), "--user",
          " admin"},
         "0x80070057"},
        {"carditem",
         {"call", "CardItemInfo", "GetList", "3", "--connect", database_->ConnectString(), "--user", "a;b}"},
         "0x80070057"},
        {"carditem", {"call", "CardItemInfo"}, "0x80070057"},
        {"carditem", {"call", "CardItemInfo", "GetList", "--bogus"}, "0x80070057"},
        {"carditem", {}, "0x80070057"},
        {"carditem", {"sql", "--connect", unreachable, "SELECT 1"}, nullptr},
        {"carditem", {"sql", "--connect", "Provider=SQLite;Pwd='s3cret", "SELECT 1"}, "0x800A0BB9"},
        {"carditem", {"sql", "--connect", database_->ConnectString(), "SELEC 1"}, nullptr},
        {"carditem", {"init", "--connect", database_->ConnectString()}, nullptr},
        {"carditem", {"init", "--db", missingFolder}, nullptr},
        {"carditem", {"init", "--connect", unreachable}, nullptr},
        {"carditem-regsvr", {"/nonexistent/libnothing.so"}, nullptr},
        {"carditem-regsvr", {}, "0x80070057"},
    };
    for (const Case& c : cases) {
        std::string line = c.program;
        // Each argument is bracketed in the trace, so an empty argument or one with a leading
        // space, such as " admin", stays visible.
        for (const auto& a : c.arguments) line += " [" + a + "]";
        SCOPED_TRACE(line);
        ExpectJsonError(RunProgram(c.program, c.arguments), c.status);
    }
}

// Hostile descriptors and arguments reach the component through the program and are refused
// before anything runs: the item stays, no log entry is written. The same call with a sound
// descriptor then deletes the item, so the refusals were the descriptor's and the arguments'.
TEST_F(CommandLineTest, HostileDescriptorsAndArgumentsChangeNothing) {
    // Counts taken before the hostile calls. Equal counts afterwards show that no item was deleted
    // and no log row was written.
    const std::string items = Count("T_FaCardItemDefine");
    const std::string logs = Count("t_Log");
    struct Case {
        std::string dsn;
        std::string argument;
        const char* status;
    } cases[] = {
        {Descriptor("UserName=clerk;UserID=2;;UserName=admin;UserID=1"), "14", "0x800A0005"},
        {Descriptor("UserName=admin;UserID=1;tail"), "14", "0x800A0005"},
        {Descriptor("UserName=admin;UserID=1;=x"), "14", "0x800A0005"},
        {Descriptor("UserName={admin} clerk;UserID=1"), "14", "0x800A0005"},
        {Descriptor("UserName=admin;UserID=1;userid=2"), "14", "0x800A01C9"},
        {"ConnectString={" + database_->ConnectString() + ";Password=s3cret} x;UserName=admin;UserID=1", "14",
         "0x800A0005"},
        {Descriptor("UserName=admin;UserID=1"), R"({"$vt":"ERROR","value":1e300})", "0x80070057"},
        {Descriptor("UserName=admin;UserID=1"), R"({"$vt":"I4","value":"x"})", "0x80070057"},
        {Descriptor("UserName=admin;UserID=1"), std::string(100000, '['), "0x80070057"},
    };
    // The trace is cut to 200 and 40 characters so the 100 000-bracket argument does not flood the
    // output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dsn.substr(0, 200) + " | " + c.argument.substr(0, 40));
        ExpectJsonError(
            RunProgram("carditem", {"call", "CardItemUpdate", "DeleteCardItem", c.argument, "--dsn", c.dsn}),
            c.status);
    }
    EXPECT_EQ(Count("T_FaCardItemDefine"), items);
    EXPECT_EQ(Count("t_Log"), logs);

    // The same call on item 14 with a sound descriptor must succeed and change the count, which
    // proves the item was there to delete.
    const Outcome sound = RunProgram("carditem", {"call", "CardItemUpdate", "DeleteCardItem", "14", "--dsn",
                                                  Descriptor("UserName=admin;UserID=1")});
    EXPECT_EQ(sound.status, 0) << sound.err;
    EXPECT_NE(Count("T_FaCardItemDefine"), items);
}

}  // namespace
