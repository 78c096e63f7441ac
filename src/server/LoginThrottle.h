#pragma once
#include <chrono>
#include <string>
#include <string_view>

namespace server {

// Failed logins per user name, kept in the data source's database (t_LoginFailure) so that every
// server process of that database counts them together: after `limit` failures of one name
// within `window`, further attempts for that name are refused until fewer than `limit` of its
// failures lie within the window. Names count without regard to ASCII case. Opens a connection per operation;
// any thread.
class LoginThrottle {
  public:
    explicit LoginThrottle(std::string connectString, int limit = 5,
                           std::chrono::seconds window = std::chrono::seconds(60));

    // Zero when an attempt for the name may go ahead; else the seconds until it may.
    std::int64_t SecondsUntilAllowed(std::string_view userName) const;
    void RecordFailure(std::string_view userName) const;
    // A successful login forgets the name's failures.
    void Forget(std::string_view userName) const;

  private:
    std::string connectString_;
    int limit_;
    std::chrono::seconds window_;
};

}  // namespace server
