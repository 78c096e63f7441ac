#pragma once
// A demo company's database of the run's backend with passwords for admin and clerk, and
// helpers that speak the server's HTTP API with httplib's client.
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

}  // namespace servertest
