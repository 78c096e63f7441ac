#pragma once
// A demo company's database of the run's backend with passwords for admin and clerk, and
// helpers that speak the server's HTTP API with httplib's client.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CarditemProcess.h"
#include "ScratchDatabase.h"

namespace servertest {

inline constexpr const char* kAdminPassword = "admin pass 1";
inline constexpr const char* kClerkPassword = "clerk pass 2";

// The scratch database with the demo company (made by `carditem init --demo`) and the two
// passwords (set by `carditem passwd`). Fails the test when a step fails.
std::unique_ptr<testsupport::ScratchDatabase> MakeDemoDatabase();

struct HttpAnswer {
    int status = 0;    // 0: no answer (the connection failed)
    std::string body;  // without an answer: httplib's error
};

// One client of a server with keep-alive; one thread at a time.
class ApiClient {
  public:
    explicit ApiClient(std::string url);
    ~ApiClient();

    HttpAnswer Get(const std::string& path);
    HttpAnswer Post(const std::string& path, const std::string& body, const std::string& token = {});
    // The token of a login; fails the test when the login is not 200.
    std::string Login(const std::string& user, const std::string& password);
    HttpAnswer Call(const std::string& token, const std::string& cls, const std::string& method,
                    const std::string& argsJson);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A test suite's fixture: one demo database and one `carditem serve` on a loopback port for all
// of the suite's tests, and a fresh client for each test. `Suite` is the suite's own fixture, so
// that every suite has a server of its own. The suite's SetUpTestSuite calls StartServer, with what
// must be done to the database before the server starts.
template <class Suite>
class ServedDemoSuite : public testing::Test {
  protected:
    static void StartServer(const std::function<void(testsupport::ScratchDatabase&)>& prepare = {}) {
        database_ = MakeDemoDatabase();
        if (prepare) prepare(*database_);
        server_ = std::make_unique<ServeProcess>(
            std::vector<std::string>{"--listen", "127.0.0.1:0", "--connect", database_->ConnectString()});
        ASSERT_TRUE(server_->Listening()) << server_->Log();
    }
    static void TearDownTestSuite() {
        server_.reset();
        database_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(server_ && server_->Listening());
        client_ = std::make_unique<ApiClient>(server_->Url());
    }

    static inline std::unique_ptr<testsupport::ScratchDatabase> database_;
    static inline std::unique_ptr<ServeProcess> server_;
    std::unique_ptr<ApiClient> client_;
};

}  // namespace servertest
