#pragma once
#include <httplib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/CallDescriptor.h"
#include "server/CallGate.h"
#include "server/LoginThrottle.h"
#include "server/PasswordStore.h"
#include "server/RequestLog.h"
#include "server/ServerConfig.h"
#include "server/SessionStore.h"
#include "server/StaticFiles.h"
#include "server/ValueCodec.h"

namespace server {

// The server's HTTP API, JSON in and out:
//   GET  /v1/health                  200 {"status":"ok"}, no login needed
//   POST /v1/login                   {"user", "password", "source"?, "language"?} → 200 {"token", "user",
//                                    "source", "language", "expires"}; 401 for a wrong user or password
//                                    alike, 429 while the name is throttled
//   POST /v1/logout                  Bearer token → 200; the token is dead afterwards
//   POST /v1/call/CLASS/METHOD       Bearer token, {"args": […], "language"?} → what `carditem call`
//                                    prints, with the status of ErrorStatus.h
//   GET  /v1/categories              Bearer token → 200 the category tree (CategoryTree.h); 403 without
//                                    the read right on card items
//   GET  / and the page's files      the administrator's page (StaticFiles.h), no login needed
// Every call's descriptor is built by the server (CallDescriptor.h); nothing in a request reaches it
// but a checked language. Login, logout and calls pass the call gate. Errors answer
// {"error": {...}} in the codec's form. Mount it on one httplib server, which then calls it from
// its connection threads; the API must outlive that server's listening.
class HttpApi {
  public:
    HttpApi(const ServerConfig& config, const std::vector<OpenedSource>& sources, ValueCodec codec,
            CallGate& gate, const RequestLog& log);

    void Mount(httplib::Server& http);

  private:
    struct Source {
        OpenedSource opened;
        SessionStore sessions;
        LoginThrottle throttle;
        PasswordStore passwords;
    };
    struct Caller {
        const Source* source = nullptr;
        Session session;
    };

    // These three run inside the gate.
    void Login(const httplib::Request& request, httplib::Response& response);
    void Logout(const httplib::Request& request, httplib::Response& response);
    void Call(const httplib::Request& request, httplib::Response& response);
    void Categories(const httplib::Request& request, httplib::Response& response);

    // The caller of the request's bearer token; answers 401 and nothing when it has none or a dead one.
    std::optional<Caller> Authenticate(const httplib::Request& request, httplib::Response& response);
    // The request's body as a JSON object, within the depth limit; answers 400 and nothing otherwise.
    std::optional<nlohmann::ordered_json> BodyObject(const httplib::Request& request,
                                                     httplib::Response& response) const;
    void Answer(httplib::Response& response, int status, const std::string& body) const;
    void Fail(httplib::Response& response, int status, std::int32_t number,
              const std::string& description) const;

    const ServerConfig& config_;
    std::vector<std::unique_ptr<Source>> sources_;
    ValueCodec codec_;
    CallGate& gate_;
    const RequestLog& log_;
    StaticFiles files_;
};

}  // namespace server
