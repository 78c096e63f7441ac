// `carditem serve` as a process: what it refuses to start with, TLS, its configuration file,
// session expiry, a stop in the middle of a stream of changes, and two servers on one database.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "ServedDemo.h"

namespace {

using servertest::ApiClient;
using servertest::HttpAnswer;
using servertest::RunCarditem;
using servertest::ServeProcess;
using Json = nlohmann::json;

// One demo database is built for the whole suite and shared by the tests that only read or log in;
// tests that create items or drop tables make their own so the shared one stays untouched.
class ServerProcessTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { database_ = servertest::MakeDemoDatabase(); }
    static void TearDownTestSuite() { database_.reset(); }

    // A file of this test that is removed with it.
    std::string TempFile(const std::string& name, const std::string& text) {
        // The process id keeps files of concurrent runs apart; reusing a name within a run
        // overwrites the earlier file.
        const auto path =
            std::filesystem::temp_directory_path() / ("carditem-" + std::to_string(getpid()) + "-" + name);
        std::ofstream(path) << text;
        // Every recorded path is removed in TearDown, including a name recorded twice, whose
        // second remove just finds nothing and returns false.
        files_.push_back(path);
        return path.string();
    }
    void TearDown() override {
        // Paths go in recorded order, so in the TLS test both files are gone before their
        // directory, which could not be removed while still holding them.
        for (const auto& path : files_) std::filesystem::remove(path);
    }

    static inline std::unique_ptr<testsupport::ScratchDatabase> database_;
    std::vector<std::filesystem::path> files_;
};

// Each case must end with exit code 1 before listening, with a log containing its message; the
// final server shows the first case's wildcard address is refused only for want of
// --insecure-http.
TEST_F(ServerProcessTest, WhatItRefusesToStartWith) {
    const std::string cs = database_->ConnectString();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"plain HTTP outside loopback", {"--listen", "0.0.0.0:0", "--connect", cs}, "--insecure-http"},
        {"a bad address", {"--listen", "127.0.0.1:http", "--connect", cs}, "is not HOST:PORT"},
        {"a certificate without a key",
         {"--listen", "127.0.0.1:0", "--connect", cs, "--tls-cert", "x.pem"},
         "both a certificate and a key"},
        {"a missing certificate",
         {"--listen", "127.0.0.1:0", "--connect", cs, "--tls-cert", "/nonexistent.pem", "--tls-key",
          "/nonexistent.key"},
         "Cannot use the TLS certificate"},
        {"a missing database", {"--listen", "127.0.0.1:0", "--db", "/nonexistent/demo.db"}, "does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServeProcess server(c.args);
        EXPECT_FALSE(server.Listening());
        EXPECT_EQ(server.Wait(), 1);
        // Streaming the log into the failure message shows what the server actually said when the
        // expected text is missing.
        EXPECT_NE(server.Log().find(c.message), std::string::npos) << server.Log();
    }
    // --insecure-http allows it.
    ServeProcess open({"--listen", "0.0.0.0:0", "--connect", cs, "--insecure-http"});
    EXPECT_TRUE(open.Listening()) << open.Log();
    // The listen port is 0, so Url() must carry whatever port was bound; a 200 from /v1/health
    // shows the wildcard listener accepts loopback connections.
    EXPECT_EQ(ApiClient(open.Url()).Get("/v1/health").status, 200);
}

TEST_F(ServerProcessTest, ServesHttpsWithTheGivenCertificate) {
    // The directory holds a certificate and key made for this run; both files are recorded before
    // the directory so TearDown empties it first.
    const auto dir = std::filesystem::temp_directory_path() / ("carditem-tls-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    files_.push_back(dir / "cert.pem");
    files_.push_back(dir / "key.pem");
    files_.push_back(dir);
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
                           "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                           key + " -out " + cert + " 2>/dev/null")
                              .c_str()),
              0);
    ServeProcess server({"--listen", "127.0.0.1:0", "--connect", database_->ConnectString(), "--tls-cert",
                         cert, "--tls-key", key});
    ASSERT_TRUE(server.Listening()) << server.Log();
    EXPECT_NE(server.Log().find("\"tls\":true"), std::string::npos);
    // With -s, curl prints only the response body and nothing on failure, so an empty string here
    // means no answer was accepted.
    const auto curl = [](const std::string& args) {
        std::string output;
        FILE* pipe = popen(("curl -s " + args).c_str(), "r");
        char buffer[1024];
        // fread returns 0 at end of output, which ends the loop; each chunk is appended by its
        // real length.
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        pclose(pipe);
        return output;
    };
    EXPECT_EQ(curl("--cacert " + cert + " " + server.Url("https") + "/v1/health"), R"({"status":"ok"})");
    // Without --cacert curl checks against its default trust store, which lacks this self-signed
    // certificate.
    EXPECT_EQ(curl(server.Url("https") + "/v1/health"), "");  // an unknown certificate is refused
    EXPECT_EQ(curl(server.Url("http") + "/v1/health"), "");   // and plain HTTP is not spoken

    // The remote client checks the certificate against SSL_CERT_FILE.
    const auto remote = RunCarditem(
        {"call", "--server", server.Url("https"), "--user", "admin", "CardItemInfo", "GetDetail", "1"}, {},
        {"CARDITEM_PASSWORD=" + std::string(servertest::kAdminPassword), "SSL_CERT_FILE=" + cert});
    // Exit code 0 and a result for FID 1 show the remote call went through over HTTPS with the
    // certificate trusted only by SSL_CERT_FILE.
    EXPECT_EQ(remote.exitCode, 0) << remote.err;
    EXPECT_NE(remote.out.find("\"result\":{\"FID\":1"), std::string::npos) << remote.out;
}

TEST_F(ServerProcessTest, AConfigurationFileNamesSourcesAndLimits) {
    // Two sources point at the same database under different names; the two-second idle limit and
    // the 200-byte body limit are exercised below.
    const std::string config = TempFile("server.toml",
                                        "listen = \"127.0.0.1:0\"\n"
                                        "session_idle_seconds = 2\n"
                                        "max_body_bytes = 200\n"
                                        "workers = 2\n"
                                        "[[source]]\n"
                                        "name = \"north\"\n"
                                        "connect = '" +
                                            database_->ConnectString() +
                                            "'\n"
                                            "[[source]]\n"
                                            "name = \"south\"\n"
                                            "connect = '" +
                                            database_->ConnectString() + "'\n");
    ServeProcess server({"--config", config});
    ASSERT_TRUE(server.Listening()) << server.Log();
    ApiClient client(server.Url());
    // With two sources a login names one.
    EXPECT_EQ(client.Post("/v1/login", R"({"user":"admin","password":"admin pass 1"})").status, 400);
    const HttpAnswer login =
        client.Post("/v1/login", R"({"user":"admin","password":"admin pass 1","source":"SOUTH"})");
    ASSERT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(Json::parse(login.body).at("source"), "south");
    const std::string token = Json::parse(login.body).at("token");
    // A body of 300 characters plus its JSON wrapper exceeds max_body_bytes of 200, so the call is
    // refused with 413 before it runs.
    EXPECT_EQ(client
                  .Post("/v1/call/CardItemInfo/GetDetailByNumber",
                        R"({"args":[")" + std::string(300, 'x') + "\"]}", token)
                  .status,
              413);
    // Calls keep the session alive; two idle seconds end it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(client.Call(token, "CardItemInfo", "GetDetail", "[1]").status, 200) << i;
        // Gaps of 900 ms stay under the 2 s idle limit, so each call is still accepted; after the
        // last one the session sits idle about 3.4 s (900 ms plus 2500 ms).
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(client.Call(token, "CardItemInfo", "GetDetail", "[1]").status, 401);

    // The cases cover a wrong value type, an unknown setting, a source without connect, and text
    // that is not valid TOML.
    for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
             {"listen = 5\n", "listen must be a string"},
             {"colour = \"blue\"\n", "colour is not a setting"},
             {"[[source]]\nname = \"x\"\n", "needs a name and connect"},
             {"listen = \n", "Cannot read the configuration"}}) {
        SCOPED_TRACE(text);
        // Every case writes the same file name, but Wait() returns before the next write, so each
        // server reads its own text.
        ServeProcess bad({"--config", TempFile("bad.toml", text)});
        EXPECT_EQ(bad.Wait(), 1);
        EXPECT_NE(bad.Log().find(message), std::string::npos) << bad.Log();
    }
}

TEST_F(ServerProcessTest, PasswdCreatesTheServersTablesWhereADatabaseLacksThem) {
    // Its own database, because the server's three tables are dropped and passwd must create them
    // before it can store anything.
    const auto database = servertest::MakeDemoDatabase();
    database->Native("DROP TABLE t_UserPassword");
    database->Native("DROP TABLE t_ServerSession");
    database->Native("DROP TABLE t_LoginFailure");
    const std::string cs = database->ConnectString();

    // A bare newline on standard input gives an empty password, which is refused with exit code 1.
    const auto empty = RunCarditem({"passwd", "admin", "--connect", cs}, "\n");
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_NE(empty.err.find("No password"), std::string::npos) << empty.err;
    const auto unknown = RunCarditem({"passwd", "nobody", "--connect", cs}, "some pass\n");
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("no user named nobody"), std::string::npos) << unknown.err;

    // A name that no call's descriptor could carry gets no password.
    database->Native(
        "INSERT INTO t_User (FUserID, FName, FDescription, FAdministrator) VALUES (79, 'x;}y', 'x', 0)");
    const auto unwritable = RunCarditem({"passwd", "x;}y", "--connect", cs}, "some pass\n");
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("cannot be used over the network"), std::string::npos) << unwritable.err;
    // A count of 0 shows that none of the three refused runs stored a row.
    EXPECT_EQ(database->Scalar("SELECT COUNT(*) FROM t_UserPassword"), "0");

    // The password ends with a Windows-style CRLF line end.
    const auto stored = RunCarditem({"passwd", "clerk", "--connect", cs}, "new clerk pass\r\n");
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    // Only a salted slow hash is stored; setting it again replaces it.
    const std::string hash = database->Scalar("SELECT FHash FROM t_UserPassword WHERE FUserID = 2");
    // rfind with position 0 only matches at the start, so this checks that the hash begins with
    // the argon2id marker.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(hash.find("new clerk pass"), std::string::npos);
    ASSERT_EQ(RunCarditem({"passwd", "clerk", "--connect", cs}, "newer clerk pass\n").exitCode, 0);
    EXPECT_EQ(database->Scalar("SELECT COUNT(*) FROM t_UserPassword"), "1");
    // With the count still 1, a different hash shows the second passwd replaced the row rather
    // than adding one.
    EXPECT_NE(database->Scalar("SELECT FHash FROM t_UserPassword WHERE FUserID = 2"), hash);

    ServeProcess server({"--listen", "127.0.0.1:0", "--connect", cs});
    ASSERT_TRUE(server.Listening()) << server.Log();
    ApiClient client(server.Url());
    // The first clerk password was replaced, and admin never got a stored row, so only the newest
    // clerk password logs in.
    EXPECT_EQ(client.Post("/v1/login", R"({"user":"clerk","password":"new clerk pass"})").status, 401);
    EXPECT_EQ(client.Post("/v1/login", R"({"user":"clerk","password":"newer clerk pass"})").status, 200);
    EXPECT_EQ(client.Post("/v1/login", R"({"user":"admin","password":"admin pass 1"})").status,
              401);  // none stored
}

// Creates items named `prefix` + n, n = 0, 1, ... over one connection until told to stop or the
// server stops answering; notes the numbers that were answered 200 and the one that got no answer.
struct CreateStream {
    // Numbers whose Create was answered 200.
    std::set<int> done;
    // Holds at most one number, because a status of 0 ends the run.
    std::set<int> unanswered;
    // Answers with any other status; both tests expect none.
    int others = 0;

    // stop is checked only before each call, so a request already sent finishes. A status of 0 is
    // taken as no answer and ends the run. Each instance is written by one thread and read only
    // after that thread is joined.
    void Run(const std::string& url, const std::string& token, const std::string& prefix, int count,
             const std::atomic<bool>& stop) {
        ApiClient client(url);
        for (int n = 0; n < count && !stop; ++n) {
            const HttpAnswer answer =
                client.Call(token, "CardItemUpdate", "Create",
                            R"([{"FShowName":")" + prefix + std::to_string(n) +
                                R"(","FType":0,"FSize":18,"FScale":2,"FBasic":0,"FFull":0}])");
            if (answer.status == 200) {
                done.insert(n);
            } else if (answer.status == 0) {
                unanswered.insert(n);
                return;
            } else {
                ++others;
            }
        }
    }
};

TEST_F(ServerProcessTest, SigtermDuringAStreamOfCreatesLeavesEachOneWholeOrAbsent) {
    // Its own database, since this test creates items.
    const auto database = servertest::MakeDemoDatabase();
    ServeProcess server({"--listen", "127.0.0.1:0", "--connect", database->ConnectString()});
    ASSERT_TRUE(server.Listening()) << server.Log();
    const std::string token = ApiClient(server.Url()).Login("admin", servertest::kAdminPassword);

    // Atomic because three stream threads read it while the main thread sets it.
    std::atomic<bool> stop = false;
    CreateStream streams[3];
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back(
            [&, i] { streams[i].Run(server.Url(), token, "Stream" + std::to_string(i) + "-", 1000, stop); });
    // Let a few land, then stop the server while calls are in flight.
    for (int waited = 0; waited < 600 && streams[0].done.size() < 3; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // An exit code of 0 is expected from SIGTERM even with calls in flight; stop then ends any
    // stream still looping.
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Log();
    stop = true;
    for (auto& thread : threads) thread.join();
    EXPECT_NE(server.Log().find("\"event\":\"stopped\""), std::string::npos) << server.Log();

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // During shutdown each request was either answered 200 or got nothing, never an error
        // status.
        EXPECT_EQ(streams[i].others, 0);
        EXPECT_FALSE(streams[i].done.empty());
        // Every answered Create is whole: its definition, its value columns and its formula row.
        for (int n : streams[i].done) {
            const std::string name = "Stream" + std::to_string(i) + "-" + std::to_string(n);
            // MAX(FID) takes the newest definition with that name; the text NULL means there is
            // none.
            const std::string id =
                database->Scalar("SELECT MAX(FID) FROM T_FaCardItemDefine WHERE FShowName = '" + name + "'");
            ASSERT_NE(id, "NULL") << name;
            // Both queries name a column F followed by the item's id, so they depend on that value
            // column existing in each table.
            database->Value("SELECT COUNT(F" + id + ") FROM T_FaCardItem");
            database->Value("SELECT COUNT(F" + id + ") FROM T_FaBalCardItem");
            EXPECT_EQ(
                database->Scalar("SELECT COUNT(*) FROM T_Fadeprformulaitems WHERE FName = '" + name + "'"),
                "1");
        }
        // A Create without an answer left nothing, and none after it ran.
        const std::string like = "Stream" + std::to_string(i) + "-%";
        // Matching the answered count shows the unanswered Create, and every number after it, left
        // no definition.
        EXPECT_EQ(
            database->Value("SELECT COUNT(*) FROM T_FaCardItemDefine WHERE FShowName LIKE '" + like + "'")
                .ToInt32(),
            static_cast<std::int32_t>(streams[i].done.size()));
    }
}

TEST_F(ServerProcessTest, TwoServersOnOneDatabaseShareSessionsAndNumbers) {
    // Both servers share one new database, so sessions and new FIDs must be coordinated through
    // it.
    const auto database = servertest::MakeDemoDatabase();
    ServeProcess first({"--listen", "127.0.0.1:0", "--connect", database->ConnectString()});
    ServeProcess second({"--listen", "127.0.0.1:0", "--connect", database->ConnectString()});
    ASSERT_TRUE(first.Listening()) << first.Log();
    ASSERT_TRUE(second.Listening()) << second.Log();

    // A token issued by one is accepted by the other, and a logout at one ends it at both.
    const std::string token = ApiClient(first.Url()).Login("admin", servertest::kAdminPassword);
    // The token from the first server works at the second.
    EXPECT_EQ(ApiClient(second.Url()).Call(token, "CardItemInfo", "GetDetail", "[1]").status, 200);
    const std::string other = ApiClient(second.Url()).Login("admin", servertest::kAdminPassword);
    EXPECT_EQ(ApiClient(second.Url()).Post("/v1/logout", "", other).status, 200);
    // The token logged out at the second server is refused with 401 at the first.
    EXPECT_EQ(ApiClient(first.Url()).Call(other, "CardItemInfo", "GetDetail", "[1]").status, 401);

    // Both create items at once.
    std::atomic<bool> stop = false;
    CreateStream streams[4];
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            // Even streams go to the first server and odd ones to the second, each six creates
            // with the shared token; stop is never set.
            streams[i].Run((i % 2 ? second : first).Url(), token, "Twin" + std::to_string(i) + "-", 6, stop);
        });
    for (auto& thread : threads) thread.join();
    for (const auto& stream : streams) {
        EXPECT_EQ(stream.done.size(), 6u);
        EXPECT_EQ(stream.others, 0);
    }
    const auto rows =
        database->Rows("SELECT FID FROM T_FaCardItemDefine WHERE substr(FShowName, 1, 4) = 'Twin'");
    std::set<std::string> ids;
    for (const auto& row : rows) ids.insert(row[0]);
    EXPECT_EQ(rows.size(), 24u);
    EXPECT_EQ(ids.size(), rows.size());  // no FID twice
    for (const auto& id : ids) {
        database->Value("SELECT COUNT(F" + id + ") FROM T_FaCardItem");  // every value column is there
        database->Value("SELECT COUNT(F" + id + ") FROM T_FaBalCardItem");
    }
}

}  // namespace
