/*
 * Builds the shared demo database and the HTTP client the server suites use. MakeDemoDatabase runs
 * `carditem init --demo` on a fresh scratch database, then `carditem passwd` once for admin and
 * once for clerk, with each password fed on standard input and ended by a newline. ApiClient keeps
 * one httplib client behind Impl. Get and Post turn either a response or a transport error into an
 * HttpAnswer, and Login and Call are built on Post.
 */
#include "ServedDemo.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace servertest {

std::unique_ptr<testsupport::ScratchDatabase> MakeDemoDatabase() {
    auto database = std::make_unique<testsupport::ScratchDatabase>();
    const std::string cs = database->ConnectString();
    // EXPECT rather than ASSERT, so a failed step is reported but the password steps still run and
    // the database is still returned to the caller.
    const ToolResult init = RunCarditem({"init", "--connect", cs, "--demo"});
    EXPECT_EQ(init.exitCode, 0) << init.err;
    for (const auto& [user, password] :
         {std::pair{"admin", kAdminPassword}, std::pair{"clerk", kClerkPassword}}) {
        const ToolResult passwd =
            RunCarditem({"passwd", user, "--connect", cs}, std::string(password) + "\n");
        EXPECT_EQ(passwd.exitCode, 0) << passwd.err;
    }
    return database;
}

struct ApiClient::Impl {
    // Keep-alive lets one client reuse its connection across the calls of a test. The 120-second
    // read timeout lets a slow call finish instead of failing with status 0.
    explicit Impl(const std::string& url) : client(url) {
        client.set_tcp_nodelay(true);
        client.set_read_timeout(120, 0);
        client.set_keep_alive(true);
    }
    httplib::Client client;
};

ApiClient::ApiClient(std::string url) : impl_(std::make_unique<Impl>(url)) {}
ApiClient::~ApiClient() = default;

HttpAnswer ApiClient::Get(const std::string& path) {
    auto answer = impl_->client.Get(path.c_str());
    // Without a response the status is 0 and the body carries httplib's error text, so a failing
    // EXPECT shows why the connection failed.
    return answer ? HttpAnswer{answer->status, answer->body}
                  : HttpAnswer{0, httplib::to_string(answer.error())};
}

HttpAnswer ApiClient::Post(const std::string& path, const std::string& body, const std::string& token) {
    httplib::Headers headers;
    // An empty token sends no Authorization header at all, which is how health and login requests
    // are made.
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto answer = impl_->client.Post(path.c_str(), headers, body, "application/json");
    return answer ? HttpAnswer{answer->status, answer->body}
                  : HttpAnswer{0, httplib::to_string(answer.error())};
}

std::string ApiClient::Login(const std::string& user, const std::string& password) {
    const HttpAnswer answer =
        Post("/v1/login", nlohmann::json{{"user", user}, {"password", password}}.dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    // A failed login yields an empty token. Later calls made with it are then refused by the
    // server with 401 rather than crashing the test.
    if (answer.status != 200) return {};
    return nlohmann::json::parse(answer.body).at("token").get<std::string>();
}

HttpAnswer ApiClient::Call(const std::string& token, const std::string& cls, const std::string& method,
                           const std::string& argsJson) {
    // argsJson is pasted in unchecked as the value of "args", so the caller must pass JSON array
    // text such as "[1,false]".
    return Post("/v1/call/" + cls + "/" + method, R"({"args":)" + argsJson + "}", token);
}

}  // namespace servertest
