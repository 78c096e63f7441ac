#pragma once
#include <chrono>
#include <iosfwd>
#include <string>

namespace server {

// One JSON line per request on a stream (the server's standard error): time (UTC), peer, HTTP
// method and path, user, class.method, status and duration in milliseconds. What it is given
// carries no password, token or connection string, and it adds none. Lines of concurrent
// requests never interleave; any thread.
class RequestLog {
  public:
    explicit RequestLog(std::ostream& out) : out_(out) {}

    // What a request's handling learnt about it, kept per thread (httplib serves a connection's
    // requests on one thread) from the start of the request to its log line.
    struct Note {
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        std::string user;
        std::string call;  // Class.Method
    };
    static Note& Current();
    static void Begin();

    void Write(const std::string& peer, const std::string& method, const std::string& path, int status) const;
    // A line of the server's own (started, stopping, stopped): {"time":…, "event":…} plus the
    // fields of `details`, a JSON object's members without braces (may be empty).
    void Event(const std::string& event, const std::string& details = {}) const;

  private:
    void Line(const std::string& text) const;
    std::ostream& out_;
};

}  // namespace server
