// The HTTP API of `carditem serve`, run as a real process on a loopback port over a demo company
// of the run's backend, called with httplib's client, with curl and with `carditem call --server`.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "ServedDemo.h"

namespace {

using servertest::ApiClient;
using servertest::HttpAnswer;
using servertest::RunCarditem;
using servertest::ToolResult;
using Json = nlohmann::json;

// Starts the suite's server with no preparation of the demo database.
class ServerApiTest : public servertest::ServedDemoSuite<ServerApiTest> {
  protected:
    static void SetUpTestSuite() { StartServer(); }

    // What `carditem call` prints on this database: stdout when it succeeds, else stderr.
    static ToolResult LocalCall(const std::string& user, const std::vector<std::string>& callArgs) {
        // Builds `carditem call CLS METHOD ARGS… --connect CS --user USER` against the very
        // database the server uses, so local and remote answers can be compared.
        std::vector<std::string> args{"call"};
        args.insert(args.end(), callArgs.begin(), callArgs.end());
        args.insert(args.end(), {"--connect", database_->ConnectString(), "--user", user});
        return RunCarditem(args);
    }
    // Throws when the body is not a JSON object with an "error" member, and gtest reports that as
    // a failure.
    static Json ErrorOf(const HttpAnswer& answer) { return Json::parse(answer.body).at("error"); }
};

TEST_F(ServerApiTest, HealthNeedsNoLoginAndALoginAnswersItsSession) {
    const HttpAnswer health = client_->Get("/v1/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, R"({"status":"ok"})");

    // The user name is sent in upper case and still matches clerk. The language "en" comes back as
    // "EN".
    const HttpAnswer login =
        client_->Post("/v1/login", R"({"user":"CLERK","password":"clerk pass 2","language":"en"})");
    ASSERT_EQ(login.status, 200) << login.body;
    const Json session = Json::parse(login.body);
    EXPECT_EQ(session.at("token").get<std::string>().size(), 43u);  // 256 bits in URL-safe base64
    EXPECT_EQ(session.at("user"), "clerk");                         // as the database spells it
    EXPECT_EQ(session.at("source"), "default");
    EXPECT_EQ(session.at("language"), "EN");
    EXPECT_EQ(session.at("expires").get<std::string>().size(), 20u);  // YYYY-MM-DDTHH:MM:SSZ
    // The database keeps the token's hash, never the token.
    EXPECT_EQ(database_->Scalar("SELECT COUNT(*) FROM t_ServerSession WHERE FTokenHash = '" +
                                session.at("token").get<std::string>() + "'"),
              "0");

    // The session's language reaches the component; a call may ask for another known one.
    const std::string token = session.at("token");
    // 99999 is no item, so the call fails with 422 and the description names the id. The same call
    // asking for CHS must give a different description, which shows that a per-call language
    // overrides the session's English.
    HttpAnswer missing = client_->Call(token, "CardItemInfo", "GetDetail", "[99999]");
    EXPECT_EQ(missing.status, 422);
    EXPECT_NE(ErrorOf(missing).at("description").get<std::string>().find("99999"), std::string::npos);
    const HttpAnswer chinese =
        client_->Post("/v1/call/CardItemInfo/GetDetail", R"({"args":[99999],"language":"CHS"})", token);
    EXPECT_EQ(chinese.status, 422);
    EXPECT_NE(ErrorOf(chinese).at("description"), ErrorOf(missing).at("description"));
}

// Adds a user with no stored password. The wrong password, unknown user, passwordless user and
// upper-cased password must all give the same 401 body, so the answer never tells which part was
// wrong. Passwords are compared case-sensitively, unlike user names.
TEST_F(ServerApiTest, AWrongUserAndAWrongPasswordAnswerAlike) {
    database_->Run(
        "INSERT INTO t_User (FUserID, FName, FDescription, FAdministrator) VALUES (77, 'nopass', 'x', 1)");
    const std::string cases[] = {
        R"({"user":"admin","password":"wrong"})",
        R"({"user":"nobody","password":"admin pass 1"})",
        R"({"user":"nopass","password":"anything"})",  // a user without a stored password
        R"({"user":"admin","password":"ADMIN PASS 1"})",
    };
    std::string first;
    for (const auto& body : cases) {
        SCOPED_TRACE(body);
        const HttpAnswer answer = client_->Post("/v1/login", body);
        EXPECT_EQ(answer.status, 401);
        // The first answer becomes the reference that every other case must equal byte for byte.
        if (first.empty()) first = answer.body;
        EXPECT_EQ(answer.body, first);
    }
    EXPECT_NE(first.find("Wrong user name or password"), std::string::npos) << first;
}

// For each read method the HTTP answer is compared with the local `carditem call`. 200 pairs with
// exit code 0 and stdout, and 422 with a failure and stderr, each printed with a trailing newline.
// Class names may carry the "DOZUDCardItem." prefix or differ in case, and string arguments are
// passed as JSON text.
TEST_F(ServerApiTest, EveryReadMethodAnswersWhatTheLocalCallPrints) {
    const std::string token = client_->Login("admin", servertest::kAdminPassword);
    struct Case {
        std::string cls, method;
        std::vector<std::string> args;
    } cases[] = {
        {"CardItemInfo", "GetList", {"3"}},
        {"CardItemInfo", "GetDeviceList", {"3"}},
        {"CardItemInfo", "GetDefineItemList", {"0"}},
        {"CardItemInfo", "GetDeviceDefineItemList", {"1"}},
        {"CardItemInfo", "GetDetail", {"1", "false"}},
        {"DOZUDCardItem.CardItemInfo", "GetDetailByNumber", {"\"01.02\""}},
        {"CardItemInfo", "GetGroupCardItems_1", {"3", "0"}},
        {"carditeminfo", "GetGroupCardItems", {"3"}},
        {"CardItemInfo", "GetItemClass", {"0"}},
        {"CardItemInfo", "GetFileContent", {"1", "null"}},
        {"CardItemInfo", "GetDetail", {"424242"}},  // an error prints alike too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        std::string args = "[";
        // The comma goes before every argument but the first, because only "[" precedes it, so
        // {"1","false"} becomes "[1,false]".
        for (const auto& a : c.args) args += (args.size() > 1 ? "," : "") + a;
        const HttpAnswer answer = client_->Call(token, c.cls, c.method, args + "]");
        std::vector<std::string> local{c.cls, c.method};
        local.insert(local.end(), c.args.begin(), c.args.end());
        const ToolResult printed = LocalCall("admin", local);
        EXPECT_EQ(answer.status, printed.exitCode == 0 ? 200 : 422);
        EXPECT_EQ(answer.body + "\n", printed.exitCode == 0 ? printed.out : printed.err);
    }
}

TEST_F(ServerApiTest, MaintenanceMethodsChangeTheDatabaseAndTheClerkIsDenied) {
    const std::string admin = client_->Login("admin", servertest::kAdminPassword);
    const std::string clerk = client_->Login("clerk", servertest::kClerkPassword);
    const std::string item = R"({"FShowName":"Net item","FType":1,"FSize":40,"FBasic":0,"FFull":0})";

    // The clerk's Create is refused with 403 and writes no row.
    const HttpAnswer denied = client_->Call(clerk, "CardItemUpdate", "Create", "[" + item + "]");
    EXPECT_EQ(denied.status, 403) << denied.body;
    EXPECT_EQ(ErrorOf(denied).at("status"), "0x80070005");
    EXPECT_EQ(database_->Scalar("SELECT COUNT(*) FROM T_FaCardItemDefine WHERE FShowName = 'Net item'"), "0");

    const HttpAnswer created = client_->Call(admin, "CardItemUpdate", "Create", "[" + item + "]");
    ASSERT_EQ(created.status, 200) << created.body;
    // Create answers the new item's id as "result"; every later step in this test uses that id.
    const std::string id = std::to_string(Json::parse(created.body).at("result").get<int>());
    EXPECT_EQ(database_->Scalar("SELECT COUNT(*) FROM T_FaCardItemDefine WHERE FID = " + id), "1");
    // This query only runs if Create also added the value column F<id> to T_FaCardItem.
    database_->Value("SELECT COUNT(F" + id + ") FROM T_FaCardItem");  // the value column exists
    // The operation log names the user and the peer that the server saw.
    EXPECT_EQ(database_->Rows("SELECT FUserName, FIP FROM t_Log WHERE FID = (SELECT MAX(FID) FROM t_Log)"),
              (std::vector<std::vector<std::string>>{{"admin", "127.0.0.1"}}));

    // Assigns the new item to group 6. Its name must match the demo's group name as written here.
    const std::string group =
        R"({"FGroupID":6,"FFieldId":)" + id + R"(,"FGroupName":"机器设备","FShowName":"Net item 2"})";
    // The steps run in this order: rename, assign, unassign, delete the item, then Delete [7]. The
    // clerk is refused each step before the admin performs it through the prefixed class name.
    struct Step {
        std::string method, args;
        int status;
    } steps[] = {
        {"Update", "[" + id + R"(,{"FShowName":"Net item 2","FType":1,"FSize":60})" + "]", 200},
        {"CreateGroupItem", "[" + group + "]", 200},
        {"DeleteGroupItem", "[" + group + "]", 200},
        {"DeleteCardItem", "[" + id + "]", 200},
        {"Delete", "[7]", 200},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.method);
        EXPECT_EQ(client_->Call(clerk, "CardItemUpdate", step.method, step.args).status, 403);
        const HttpAnswer answer =
            client_->Call(admin, "DOZUDCardItem.CardItemUpdate", step.method, step.args);
        EXPECT_EQ(answer.status, step.status) << answer.body;
    }
    // After the steps the new item's definition row is gone.
    EXPECT_EQ(database_->Scalar("SELECT COUNT(*) FROM T_FaCardItemDefine WHERE FID = " + id), "0");

    // The bill item goes through the same life cycle through the Device methods, admin only.
    const HttpAnswer bill = client_->Call(admin, "CardItemUpdate", "DeviceCreate",
                                          R"([{"FShowName":"Net bill","FType":1,"FSize":20}])");
    ASSERT_EQ(bill.status, 200) << bill.body;
    const std::string billId = std::to_string(Json::parse(bill.body).at("result").get<int>());
    const std::string billGroup =
        R"({"FGroupID":6,"FFieldId":)" + billId + R"(,"FGroupName":"机器设备","FShowName":"Net bill 2"})";
    const Step billSteps[] = {
        {"DeviceUpdate", "[" + billId + R"(,{"FShowName":"Net bill 2","FType":1,"FSize":30,"FFull":0})" + "]",
         200},
        {"CreateDeviceGroupItem", "[" + billGroup + "]", 200},
        {"DeleteDeviceGroupItem", "[" + billGroup + "]", 200},
        {"DeleteDeviceItem", "[" + billId + "]", 200},
    };
    for (const auto& step : billSteps) {
        SCOPED_TRACE(step.method);
        const HttpAnswer answer = client_->Call(admin, "CardItemUpdate", step.method, step.args);
        EXPECT_EQ(answer.status, step.status) << answer.body;
    }
    EXPECT_EQ(database_->Scalar("SELECT COUNT(*) FROM T_FaDeviceItemDefine WHERE FID = " + billId), "0");
}

// Every error body must have number, source and description. The error's "status" is compared only
// where statusCode is not null; otherwise only the HTTP status is checked.
TEST_F(ServerApiTest, ErrorsAnswerTheirStatuses) {
    const std::string token = client_->Login("admin", servertest::kAdminPassword);
    struct Case {
        const char* what;
        std::string path, body;
        int status;
        const char* statusCode;  // the error's "status", when the case names one
    } cases[] = {
        {"not JSON", "/v1/call/CardItemInfo/GetDetail", "{args:", 400, "0x80070057"},
        {"args not an array", "/v1/call/CardItemInfo/GetDetail", R"({"args":1})", 400, "0x80070057"},
        {"body not an object", "/v1/call/CardItemInfo/GetDetail", "[1]", 400, "0x80070057"},
        {"too few arguments", "/v1/call/CardItemInfo/GetDetail", R"({"args":[]})", 400, "0x8002000E"},
        {"too many arguments", "/v1/call/CardItemInfo/GetDetail", R"({"args":[1,false,3,4]})", 400,
         "0x8002000E"},
        {"wrong type", "/v1/call/CardItemInfo/GetDetail", R"({"args":["one"]})", 400, nullptr},
        {"unreadable value form", "/v1/call/CardItemInfo/GetDetail", R"({"args":[{"$date":"soon"}]})", 400,
         "0x80070057"},
        {"unknown language", "/v1/call/CardItemInfo/GetDetail", R"({"args":[1],"language":"FR"})", 400,
         nullptr},
        {"unknown method", "/v1/call/CardItemInfo/DropEverything", R"({"args":[]})", 404, "0x80020006"},
        {"a property is no method", "/v1/call/CardItemUpdate/Dispatch", R"({"args":[]})", 404, nullptr},
        {"host service", "/v1/call/QAVBase.SecurityInfo/GetCurrentUserID", R"({"args":[]})", 404,
         "0x800401F3"},
        {"the runtime's classes", "/v1/call/MTxSpm.SharedPropertyGroupManager.1/CreatePropertyGroup", "{}",
         404, nullptr},
        {"business error", "/v1/call/CardItemInfo/GetDetail", R"({"args":[99999]})", 422, "0x800A0005"},
        {"in use (-1)", "/v1/call/CardItemUpdate/DeleteDeviceGroupItem",
         R"({"args":[{"FGroupID":6,"FFieldId":1,"FGroupName":"x","FShowName":"y"}]})", 422, "0xFFFFFFFF"},
        {"no such resource", "/v1/nothing", "{}", 404, nullptr},
    };
    // Each case posts its raw body with the admin's token, so malformed JSON reaches the server
    // unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpAnswer answer = client_->Post(c.path, c.body, token);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        const Json error = ErrorOf(answer);
        EXPECT_TRUE(error.contains("number") && error.contains("source") && error.contains("description"))
            << answer.body;
        if (c.statusCode) {
            EXPECT_EQ(error.at("status"), c.statusCode) << answer.body;
        }
    }
    // A login with fields of the wrong type or none.
    for (const char* body : {R"({"user":"admin"})", R"({"user":1,"password":"x"})",
                             R"({"user":"admin","password":"x","source":"other"})"})
        EXPECT_EQ(client_->Post("/v1/login", body).status, 400) << body;
}

// Checks that a valid token works first, so the later refusals are due to the token alone.
TEST_F(ServerApiTest, NoTokenAForgedOneAndALoggedOutOneAreRefused) {
    const std::string token = client_->Login("admin", servertest::kAdminPassword);
    ASSERT_EQ(client_->Call(token, "CardItemInfo", "GetDetail", "[1]").status, 200);

    std::string forged = token;
    // Swapping the first character between A and B keeps the forged token at its real length, so
    // only the match decides.
    forged[0] = forged[0] == 'A' ? 'B' : 'A';
    // An empty, a forged, a short and an overlong token must each give 401 on a call and on
    // logout.
    for (const std::string& bad : {std::string(), forged, std::string("short"), token + "x"}) {
        SCOPED_TRACE(bad);
        const HttpAnswer answer = client_->Call(bad, "CardItemInfo", "GetDetail", "[1]");
        EXPECT_EQ(answer.status, 401);
        EXPECT_EQ(ErrorOf(answer).at("status"), "0x80070005");
        EXPECT_EQ(client_->Post("/v1/logout", "", bad).status, 401);
    }
    // The first logout succeeds. After it the token fails on calls and a second logout, both with
    // 401.
    EXPECT_EQ(client_->Post("/v1/logout", "", token).status, 200);
    EXPECT_EQ(client_->Call(token, "CardItemInfo", "GetDetail", "[1]").status, 401);
    EXPECT_EQ(client_->Post("/v1/logout", "", token).status, 401);
}

// The extra body fields name the admin, another database and another source. The call must still
// run as the clerk, so it is refused and the message names clerk.
TEST_F(ServerApiTest, NothingInARequestChangesTheCallerOrTheDatabase) {
    const std::string clerk = client_->Login("clerk", servertest::kClerkPassword);
    const std::string item = R"({"FShowName":"Sneaky","FType":1,"FSize":10,"FBasic":0,"FFull":0})";
    const std::string body =
        R"({"args":[)" + item +
        R"(],"sDsn":"UserName=admin;UserID=1","UserName":"admin",)"
        R"("UserID":1,"ConnectString":"Provider=SQLite;Data Source=/tmp/other.db","user":"admin",)"
        R"("source":"elsewhere","descriptor":"UserName=admin"})";
    const HttpAnswer answer = client_->Post("/v1/call/CardItemUpdate/Create", body, clerk);
    EXPECT_EQ(answer.status, 403) << answer.body;
    EXPECT_NE(answer.body.find("clerk"), std::string::npos) << answer.body;
    // A descriptor smuggled in as the first argument is only an argument.
    const HttpAnswer asArgument = client_->Call(
        clerk, "CardItemUpdate", "Create", R"(["ConnectString={x};UserName=admin;UserID=1",)" + item + "]");
    // A descriptor-shaped string given as the first argument just makes the argument list wrong,
    // giving 400, and no "Sneaky" row is written.
    EXPECT_EQ(asArgument.status, 400) << asArgument.body;
    EXPECT_EQ(database_->Scalar("SELECT COUNT(*) FROM T_FaCardItemDefine WHERE FShowName = 'Sneaky'"), "0");
}

TEST_F(ServerApiTest, BodiesOverTheLimitAndDeepJsonAreRefusedCleanly) {
    const std::string token = client_->Login("admin", servertest::kAdminPassword);
    // 1,100,000 characters exceed the 1048576-byte body limit, giving 413.
    const HttpAnswer large = client_->Post("/v1/call/CardItemInfo/GetDetailByNumber",
                                           R"({"args":[")" + std::string(1100000, 'x') + "\"]}", token);
    EXPECT_EQ(large.status, 413);
    EXPECT_NE(large.body.find("larger than 1048576 bytes"), std::string::npos) << large.body.substr(0, 300);

    // 100 nested arrays inside args exceed the 64-level depth limit, giving 400.
    const std::string deep = R"({"args":[)" + std::string(100, '[') + std::string(100, ']') + "]}";
    const HttpAnswer nested = client_->Post("/v1/call/CardItemInfo/GetDetail", deep, token);
    EXPECT_EQ(nested.status, 400);
    EXPECT_NE(nested.body.find("deeper than 64"), std::string::npos) << nested.body;
    // Brackets inside a string are text, not depth.
    const HttpAnswer text =
        client_->Call(token, "CardItemInfo", "GetDetailByNumber", "[\"" + std::string(100, '[') + "\"]");
    // The same brackets inside a string pass the depth check and reach the method, which fails as
    // a business error with 422.
    EXPECT_EQ(text.status, 422) << text.body;
    // Headers over the limit in all, each line within what HTTP parsing takes.
    const std::string header = std::string(5000, 'h');
    // Each header line is 5000 characters, under the 8192 total, but the two together exceed it.
    // curl's -w appends " 431" after the body.
    const std::string command = "curl -s -w ' %{http_code}' -H 'X-One: " + header + "' -H 'X-Two: " + header +
                                "' " + server_->Url() + "/v1/health";
    std::string headers;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[1024];
    // Reads curl's whole output until end of file, so the status appended by -w is at its end.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) headers.append(buffer, n);
    pclose(pipe);
    EXPECT_NE(headers.find("headers are larger than 8192 bytes"), std::string::npos) << headers;
    // The last four characters hold the space and the status code that -w wrote.
    EXPECT_EQ(headers.substr(headers.size() - 4), " 431");
    // The server still answers afterwards.
    EXPECT_EQ(client_->Get("/v1/health").status, 200);
}

// Adds user "target" with its own password, so throttling it affects no other test's user.
TEST_F(ServerApiTest, FiveFailedLoginsThrottleTheNameOnly) {
    database_->Run(
        "INSERT INTO t_User (FUserID, FName, FDescription, FAdministrator) VALUES (78, 'target', 'x', 0)");
    ASSERT_EQ(
        RunCarditem({"passwd", "target", "--connect", database_->ConnectString()}, "target pass\n").exitCode,
        0);
    // Five wrong passwords in a row each answer 401.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(client_->Post("/v1/login", R"({"user":"target","password":"no"})").status, 401);
    // Now even the right password is refused for that name, in any case; other names go on.
    const HttpAnswer throttled = client_->Post("/v1/login", R"({"user":"TARGET","password":"target pass"})");
    // The sixth try, with the right password and the name in upper case, is refused with 429. The
    // clerk's login right after still succeeds.
    EXPECT_EQ(throttled.status, 429) << throttled.body;
    EXPECT_NE(throttled.body.find("Too many failed logins"), std::string::npos);
    EXPECT_EQ(client_->Post("/v1/login", R"({"user":"clerk","password":"clerk pass 2"})").status, 200);
}

// Each of the 32 threads builds its own ApiClient, since one client serves one thread at a time.
// Each writes only its own slot of answers, so no lock is needed.
TEST_F(ServerApiTest, ThirtyTwoCallsAtOnceAllAnswer) {
    const std::string token = client_->Login("admin", servertest::kAdminPassword);
    const HttpAnswer expected = client_->Call(token, "CardItemInfo", "GetList", "[3]");
    ASSERT_EQ(expected.status, 200);
    std::vector<HttpAnswer> answers(32);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < answers.size(); ++i)
        threads.emplace_back([&, i] {
            ApiClient client(server_->Url());
            // Even indexes call GetDetail [1] and odd ones GetList [3]. Only the odd answers are
            // compared with the list fetched first.
            answers[i] =
                client.Call(token, "CardItemInfo", i % 2 ? "GetList" : "GetDetail", i % 2 ? "[3]" : "[1]");
        });
    for (auto& thread : threads) thread.join();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].status, 200) << i << answers[i].body;
        if (i % 2) {
            EXPECT_EQ(answers[i].body, expected.body);
        }
    }
}

TEST_F(ServerApiTest, CurlLogsInCallsAndLogsOut) {
    // -w appends a newline, the status code and the content type. The body is what precedes the
    // last newline, as long as the status line is the only line after it.
    const auto curl = [](const std::string& arguments) {
        std::string output;
        FILE* pipe = popen(("curl -s -w '\\n%{http_code} %{content_type}' " + arguments).c_str(), "r");
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        pclose(pipe);
        return output;
    };
    const std::string url = server_->Url();
    const std::string login = curl(
        "-X POST -H 'Content-Type: application/json' -d '{\"user\":\"admin\",\"password\":\"admin pass "
        "1\"}' " +
        url + "/v1/login");
    ASSERT_NE(login.find("\n200 application/json"), std::string::npos) << login;
    // The login body is the text before the first newline, which works because the JSON answer
    // holds no newline.
    const std::string token = Json::parse(login.substr(0, login.find('\n'))).at("token");
    const std::string bearer = "-H 'Authorization: Bearer " + token + "' ";
    const std::string call =
        curl("-X POST " + bearer + "-d '{\"args\":[1,false]}' " + url + "/v1/call/CardItemInfo/GetDetail");
    EXPECT_EQ(call.substr(call.rfind('\n')), "\n200 application/json");
    // curl's body plus a newline must equal what the local call prints on stdout.
    EXPECT_EQ(call.substr(0, call.rfind('\n')) + "\n",
              LocalCall("admin", {"CardItemInfo", "GetDetail", "1", "false"}).out);
    EXPECT_NE(curl("-X POST " + bearer + "-d '' " + url + "/v1/logout").find("\n200"), std::string::npos);
    // After logout the same bearer token gets 401.
    EXPECT_NE(curl("-X POST " + bearer + "-d '{}' " + url + "/v1/call/CardItemInfo/GetDetail").find("\n401"),
              std::string::npos);
}

// Runs `carditem call --server` as admin, with the password in CARDITEM_PASSWORD. Exit code,
// stdout and stderr must equal the local call's, for a success, a business error and an argument
// that is not JSON alike.
TEST_F(ServerApiTest, TheRemoteClientPrintsWhatTheLocalFormPrints) {
    const std::vector<std::vector<std::string>> calls = {
        {"CardItemInfo", "GetDetail", "1", "false"},
        {"CardItemInfo", "GetGroupCardItems_1", "3", "0"},
        {"CardItemInfo", "GetDetail", "99999"},
        {"CardItemInfo", "GetDetail", "not json"},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call[1] + " " + call[2]);
        std::vector<std::string> args{"call", "--server", server_->Url(), "--user", "admin"};
        args.insert(args.end(), call.begin(), call.end());
        const ToolResult remote =
            RunCarditem(args, {}, {"CARDITEM_PASSWORD=" + std::string(servertest::kAdminPassword)});
        const ToolResult local = LocalCall("admin", call);
        EXPECT_EQ(remote.exitCode, local.exitCode);
        EXPECT_EQ(remote.out, local.out);
        EXPECT_EQ(remote.err, local.err);
    }
    // The password may come on standard input; a wrong one fails like the server answers it.
    std::vector<std::string> args{"call",  "--server",     server_->Url(), "--user",
                                  "clerk", "CardItemInfo", "GetDetail",    "1"};
    // CARDITEM_PASSWORD is set to empty so no inherited value supplies it. The password then comes
    // from standard input.
    const ToolResult byStdin =
        RunCarditem(args, std::string(servertest::kClerkPassword) + "\n", {"CARDITEM_PASSWORD="});
    EXPECT_EQ(byStdin.exitCode, 0) << byStdin.err;
    EXPECT_EQ(byStdin.out, LocalCall("clerk", {"CardItemInfo", "GetDetail", "1"}).out);
    const ToolResult wrong = RunCarditem(args, "nope\n", {"CARDITEM_PASSWORD="});
    // A wrong password exits 1 with the server's login message and prints nothing on stdout.
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.err.find("Wrong user name or password"), std::string::npos) << wrong.err;
    EXPECT_TRUE(wrong.out.empty());
    // The server chooses the database; and a server that is not there is an error like any other.
    const std::vector<std::pair<std::vector<std::string>, std::string>> failures = {
        {{"call", "--server", server_->Url(), "--db", "other.db", "CardItemInfo", "GetDetail", "1"},
         "excludes --db"},
        {{"call", "--server", "http://127.0.0.1:1", "CardItemInfo", "GetDetail", "1"},
         "Cannot reach the server"},
    };
    // Using --db together with --server, or a port where no server listens, exits 1. The error on
    // stderr must still be a JSON document.
    for (const auto& [failing, message] : failures) {
        const ToolResult failed = RunCarditem(failing, "x\n");
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_NE(failed.err.find(message), std::string::npos) << failed.err;
        EXPECT_NO_THROW(Json::parse(failed.err)) << failed.err;
    }
}

TEST_F(ServerApiTest, TheRequestLogHasOneLinePerRequestAndNoSecret) {
    const std::string token = client_->Login("admin", servertest::kAdminPassword);
    ASSERT_EQ(client_->Call(token, "CardItemInfo", "GetDetail", "[1]").status, 200);
    // A request's line is written once its answer has gone out, so it may come a moment later.
    std::string log;
    bool sawCall = false;
    // Polls up to 100 times, 50 ms apart, about five seconds in all, because the call's line
    // appears only after its answer was sent.
    for (int attempt = 0; attempt < 100 && !sawCall; ++attempt) {
        if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        log = server_->Log();
        std::size_t start = 0;
        // Parses each newline-ended line as one JSON object; a partial last line without its
        // newline is left for the next poll.
        for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
            const Json line = Json::parse(log.substr(start, end - start));  // every line is one JSON object
            ASSERT_TRUE(line.contains("time"));
            if (line.value("call", "") == "CardItemInfo.GetDetail" && line.value("user", "") == "admin" &&
                line.value("status", 0) == 200) {
                sawCall = true;
                EXPECT_EQ(line.at("peer"), "127.0.0.1");
                EXPECT_TRUE(line.at("ms").is_number());
            }
        }
    }
    EXPECT_TRUE(sawCall) << log;
    // Neither the admin password nor the session token may appear anywhere in the log.
    EXPECT_EQ(log.find(servertest::kAdminPassword), std::string::npos);
    EXPECT_EQ(log.find(token), std::string::npos);
}

}  // namespace
