// The administrator's page as `carditem serve` serves it: a scratch page folder (named by
// CARDITEM_WEB_ROOT) beside a secret file, fetched with raw HTTP requests so that every target
// reaches the server exactly as written.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ServedDemo.h"

namespace {

namespace fs = std::filesystem;

// Header looks for "\r\n" + name + ": ", so the status line is never matched and the name must
// match exactly in case. A missing header gives an empty string. The last header of head has no
// trailing "\r\n", so find gives npos and substr takes the rest.
struct RawAnswer {
    int status = 0;
    std::string head, body;
    std::string Header(const std::string& name) const {
        const std::string key = "\r\n" + name + ": ";
        const auto at = head.find(key);
        if (at == std::string::npos) return {};
        const auto start = at + key.size();
        return head.substr(start, head.find("\r\n", start) - start);
    }
};

// Sends target byte for byte over a loopback IPv4 socket and reads until the server closes, which
// "Connection: close" asks for. A failed connect, or an answer without a blank line, returns
// status 0.
RawAnswer RawGet(int port, const std::string& target) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    RawAnswer answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return answer;
    }
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    EXPECT_EQ(send(s, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(s);
    const auto end = text.find("\r\n\r\n");
    // The 12 characters are the minimum for "HTTP/1.1 200". The status is then taken from offsets
    // 9 to 11, so "HTTP/1.1 404 Not Found" gives 404.
    if (text.size() < 12 || end == std::string::npos) return answer;
    answer.status = std::stoi(text.substr(9, 3));
    answer.head = text.substr(0, end);
    answer.body = text.substr(end + 4);
    return answer;
}

// Parent folders are created first, so nested paths such as "lib/part.js" can be written directly.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class PageServingTest : public testing::Test {
  protected:
    // The folder is named by the process id, and any leftover from an earlier run with that id is
    // removed. secret.txt lies outside "page", and link.txt is a symlink to it from inside, so a
    // server that followed links would leak it.
    static void SetUpTestSuite() {
        folder_ = fs::temp_directory_path() / ("carditem-page-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        const fs::path page = folder_ / "page";
        Write(page / "index.html", "<!doctype html><title>index</title>");
        Write(page / "app.js", "export const x = 1;");
        Write(page / "style.css", "body{}");
        Write(page / "lib" / "part.js", "export const y = 2;");
        Write(page / ".env", "hidden");
        Write(folder_ / "secret.txt", "SECRET");
        fs::create_symlink(folder_ / "secret.txt", page / "link.txt");
        database_ = servertest::MakeDemoDatabase();
        // The variable is set only around the ServeProcess constructor, so the child inherits the
        // page folder and processes started later in this test program do not.
        setenv("CARDITEM_WEB_ROOT", page.c_str(), 1);
        server_ = std::make_unique<servertest::ServeProcess>(
            std::vector<std::string>{"--listen", "127.0.0.1:0", "--connect", database_->ConnectString()});
        unsetenv("CARDITEM_WEB_ROOT");
        // Log() shows the server's standard error when it never logged that it listens.
        ASSERT_TRUE(server_->Listening()) << server_->Log();
    }
    static void TearDownTestSuite() {
        // The server is stopped before the folder is removed, so it is never serving a folder that
        // is being deleted.
        server_.reset();
        database_.reset();
        fs::remove_all(folder_);
    }

    static inline fs::path folder_;
    static inline std::unique_ptr<testsupport::ScratchDatabase> database_;
    static inline std::unique_ptr<servertest::ServeProcess> server_;
};

// "/" answers index.html, and the query string is ignored. Every file answer must carry its type
// with charset, nosniff, and a policy that allows scripts only from the page's own origin and
// neither inline code nor eval.
TEST_F(PageServingTest, FilesAnswerWithTheirTypeAndTheStrictPolicy) {
    const struct {
        std::string target, type, body;
    } cases[] = {
        {"/", "text/html; charset=utf-8", "<!doctype html><title>index</title>"},
        {"/index.html", "text/html; charset=utf-8", "<!doctype html><title>index</title>"},
        {"/app.js", "text/javascript; charset=utf-8", "export const x = 1;"},
        {"/style.css", "text/css; charset=utf-8", "body{}"},
        {"/lib/part.js", "text/javascript; charset=utf-8", "export const y = 2;"},
        {"/lib/part.js?v=3", "text/javascript; charset=utf-8", "export const y = 2;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const RawAnswer answer = RawGet(server_->Port(), c.target);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.Header("Content-Type"), c.type);
        EXPECT_EQ(answer.body, c.body);
        EXPECT_EQ(answer.Header("X-Content-Type-Options"), "nosniff");
        const std::string policy = answer.Header("Content-Security-Policy");
        EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
        EXPECT_NE(policy.find("script-src 'self'"), std::string::npos) << policy;
        EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << policy;
        EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos) << policy;
    }
}

// Percent-encoded dots and slashes, a backslash, a symlink pointing out, a dotfile, a "./"
// segment, folders with or without a slash, a doubled slash, an encoded NUL and a missing file
// must each end in 404 or 400. The body must never show the secret or a folder listing containing
// "part.js".
TEST_F(PageServingTest, NoPathLeavesThePageFolderOrListsIt) {
    const std::string cases[] = {
        "/../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E%2Fsecret.txt",
        "/lib/../../secret.txt",
        "/lib/%2e%2e/%2e%2e/secret.txt",
        "/..%5csecret.txt",
        "/link.txt",  // a link that points outside
        "/.env",
        "/./index.html",
        "/lib",
        "/lib/",
        "//etc/passwd",
        "/index.html%00.js",
        "/missing.js",
    };
    for (const auto& target : cases) {
        SCOPED_TRACE(target);
        const RawAnswer answer = RawGet(server_->Port(), target);
        EXPECT_TRUE(answer.status == 404 || answer.status == 400) << answer.status;
        EXPECT_EQ(answer.body.find("SECRET"), std::string::npos);
        EXPECT_EQ(answer.body.find("part.js"), std::string::npos);
        EXPECT_EQ(answer.Header("X-Content-Type-Options"), "nosniff");
    }
    // An unknown file answers the API's JSON error like any unknown resource.
    const RawAnswer missing = RawGet(server_->Port(), "/missing.js");
    // A missing page file falls through to the API's not-found answer, which is JSON rather than
    // HTML.
    EXPECT_EQ(missing.Header("Content-Type"), "application/json");
    EXPECT_NE(missing.body.find("No such resource: GET /missing.js"), std::string::npos) << missing.body;
}

// /v1/app.js is checked against the API routes, not the page folder, although app.js exists there.
TEST_F(PageServingTest, TheApiKeepsItsRoutesAndAnswersUnknownOnesWithJson) {
    const RawAnswer health = RawGet(server_->Port(), "/v1/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, R"({"status":"ok"})");
    EXPECT_EQ(health.Header("X-Content-Type-Options"), "nosniff");
    const RawAnswer unknown = RawGet(server_->Port(), "/v1/app.js");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.Header("Content-Type"), "application/json");
}

}  // namespace
