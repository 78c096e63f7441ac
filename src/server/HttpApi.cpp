/*
 * Wires the HTTP routes to the sources' session, throttle and password stores, and to the
 * component bridge and the category reader. Each request first passes a pre-routing hook, which
 * starts its log entry and checks the header size. It then goes to a route: routes that touch a
 * database or the component run inside the call gate. Those routes parse the body, find the caller
 * by bearer token and build the call descriptor from server-held data only. Any answer httplib
 * produces on its own with an empty body, and any exception that escapes a handler, is turned into
 * the codec's JSON error form.
 */
#include "server/HttpApi.h"

#include <ctime>

#include "automation/NoCase.h"
#include "server/CallBridge.h"
#include "server/CategoryTree.h"
#include "server/ErrorStatus.h"
#include "server/JsonDepth.h"
#include "server/PasswordHash.h"

namespace server {

using automation::ComError;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kSource = "carditem.serve";
constexpr const char* kJson = "application/json";

// gmtime_r gives UTC, matching the "Z" suffix; the formatted text is 20 characters, well within
// the 32-byte buffer.
std::string IsoTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::string BearerToken(const httplib::Request& request) {
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view scheme = "Bearer ";
    // The scheme matches without regard to case, so "bearer abc" gives "abc". A header that is
    // exactly "Bearer " gives an empty token, as does a missing header. The remainder is returned
    // untrimmed.
    if (header.size() <= scheme.size() || !automation::EqualsNoCase(header.substr(0, scheme.size()), scheme))
        return {};
    return header.substr(scheme.size());
}

std::size_t HeaderBytes(const httplib::Request& request) {
    std::size_t bytes = request.method.size() + request.target.size() + request.version.size();
    // The 4 extra bytes per header count the ": " separator and the CRLF line end; for example,
    // "Host: a" counts 4 + 1 + 4 = 9 bytes.
    for (const auto& [name, value] : request.headers) bytes += name.size() + value.size() + 4;
    return bytes;
}

std::string DescriptionOfStatus(int status, const httplib::Request& request, const ServerConfig& config) {
    switch (status) {
        case 400:
            return "The request is not well-formed HTTP";
        case 404:
            return "No such resource: " + request.method + " " + request.path;
        case 413:
            return "The request body is larger than " + std::to_string(config.maxBodyBytes) + " bytes";
        case 431:
            return "The request headers are larger than " + std::to_string(config.maxHeaderBytes) + " bytes";
        default:
            return "The request failed with HTTP status " + std::to_string(status);
    }
}

}  // namespace

HttpApi::HttpApi(const ServerConfig& config, const std::vector<OpenedSource>& sources, ValueCodec codec,
                 CallGate& gate, const RequestLog& log)
    : config_(config), codec_(std::move(codec)), gate_(gate), log_(log), files_(StaticFiles::DefaultRoot()) {
    // Each Source is placed on the heap, so the pointer a Caller keeps stays valid wherever the
    // vector moves its elements.
    for (const auto& opened : sources)
        sources_.push_back(std::make_unique<Source>(
            Source{opened, SessionStore(opened.connectString, config.sessionIdle),
                   LoginThrottle(opened.connectString), PasswordStore(opened.connectString)}));
}

void HttpApi::Mount(httplib::Server& http) {
    // RequestLog::Begin runs before any route for every request, so each handler's
    // RequestLog::Current() entry belongs to that request.
    http.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        RequestLog::Begin();
        response.set_header("X-Content-Type-Options", "nosniff");
        // A request over the header limit is answered 431 here and reaches no route.
        if (HeaderBytes(request) <= config_.maxHeaderBytes)
            return httplib::Server::HandlerResponse::Unhandled;
        Fail(response, 431, automation::E_INVALIDARG, DescriptionOfStatus(431, request, config_));
        return httplib::Server::HandlerResponse::Handled;
    });
    http.Get("/v1/health", [this](const httplib::Request&, httplib::Response& response) {
        Answer(response, 200, R"({"status":"ok"})");
    });
    // The handlers that reach a database or the component pass the gate, one slot per request.
    const auto gated = [this](void (HttpApi::*handler)(const httplib::Request&, httplib::Response&)) {
        return [this, handler](const httplib::Request& request, httplib::Response& response) {
            // The job captures request and response by reference; this holds because Run executes
            // the job on this same thread before returning.
            gate_.Run([&] { (this->*handler)(request, response); });
        };
    };
    http.Post("/v1/login", gated(&HttpApi::Login));
    http.Post("/v1/logout", gated(&HttpApi::Logout));
    http.Post(R"(/v1/call/([^/]+)/([^/]+))", gated(&HttpApi::Call));
    http.Get("/v1/categories", gated(&HttpApi::Categories));
    // Every other GET outside the API is a file of the page.
    http.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        if (request.path.starts_with("/v1/")) {
            // The empty body lets the error handler below fill in the JSON 404.
            response.status = 404;
            return;
        }
        files_.Serve(request.path, response);
    });
    // What httplib answers by itself (an unknown path, a body over the limit, bad HTTP) gets the
    // JSON error body too.
    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request& request, httplib::Response& response) {
            // An answer that a handler already wrote, such as a Fail with 401, keeps its own body;
            // only answers httplib produced on its own are filled in.
            if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            Fail(response, response.status,
                 response.status == 404 ? automation::DISP_E_MEMBERNOTFOUND : automation::E_INVALIDARG,
                 DescriptionOfStatus(response.status, request, config_));
            return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_exception_handler(
        [this](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
            std::string what = "unknown failure";
            try {
                std::rethrow_exception(error);
            } catch (const ComError& e) {
                // A ComError keeps its own number and description in the body, but the status is
                // always 500 here, not HttpStatusOf.
                Answer(response, 500, codec_.errorToJson(e));
                return;
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            // Messages from other exceptions are passed on as they stand; anything that is not a
            // std::exception becomes "unknown failure".
            Fail(response, 500, automation::E_FAIL, what);
        });
    http.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        log_.Write(request.remote_addr, request.method, request.path, response.status);
    });
}

void HttpApi::Answer(httplib::Response& response, int status, const std::string& body) const {
    response.status = status;
    response.set_content(body, kJson);
}

void HttpApi::Fail(httplib::Response& response, int status, std::int32_t number,
                   const std::string& description) const {
    // Every error this file produces carries kSource as its source, which sets it apart from
    // errors raised by the component.
    Answer(response, status, codec_.errorToJson(ComError(number, kSource, description)));
}

std::optional<Json> HttpApi::BodyObject(const httplib::Request& request, httplib::Response& response) const {
    // An empty body counts as {}, so a call with no body runs with no extra arguments and the
    // session's language.
    if (request.body.empty()) return Json::object();
    // The depth check runs before parsing, so the parser never recurses through a body that is too
    // deep. With maxJsonDepth 2, {"a":[[1]]} measures 3 and is refused.
    if (JsonDepth(request.body, config_.maxJsonDepth) > config_.maxJsonDepth) {
        Fail(response, 400, automation::E_INVALIDARG,
             "The request body nests deeper than " + std::to_string(config_.maxJsonDepth) + " levels");
        return std::nullopt;
    }
    Json body;
    try {
        body = Json::parse(request.body);
    } catch (const nlohmann::json::exception& e) {
        Fail(response, 400, automation::E_INVALIDARG,
             std::string("The request body is not JSON: ") + e.what());
        return std::nullopt;
    }
    // Arrays, strings and numbers parse but are refused here, because every handler looks up keys
    // by name.
    if (!body.is_object()) {
        Fail(response, 400, automation::E_INVALIDARG, "The request body must be a JSON object");
        return std::nullopt;
    }
    return body;
}

std::optional<HttpApi::Caller> HttpApi::Authenticate(const httplib::Request& request,
                                                     httplib::Response& response) {
    const std::string token = BearerToken(request);
    std::optional<Caller> caller;
    // A token of the wrong form is refused without any store lookup.
    if (SessionStore::IsTokenForm(token)) {
        for (const auto& source : sources_) {
            auto session = source->sessions.Find(token);
            // A session counts only when it names the source whose store held it, compared without
            // regard to case.
            if (session && automation::EqualsNoCase(session->source, source->opened.name)) {
                caller = Caller{source.get(), std::move(*session)};
                break;
            }
        }
    }
    if (!caller) {
        Fail(response, 401, automation::E_ACCESSDENIED,
             token.empty() ? "Log in first: the request has no bearer token"
                           : "The session token is not valid or has expired");
        return std::nullopt;
    }
    // The user name goes into the log entry only after the token has matched.
    RequestLog::Current().user = caller->session.userName;
    return caller;
}

void HttpApi::Login(const httplib::Request& request, httplib::Response& response) {
    const auto body = BodyObject(request, response);
    if (!body) return;
    // An absent or null key reads as an empty string; a value of another type reads as nullopt,
    // which the check below answers with 400.
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const auto it = body->find(key);
        if (it == body->end() || it->is_null()) return std::string();
        if (!it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    const auto user = text("user"), password = text("password"), sourceName = text("source"),
               language = text("language");
    if (!user || !password || !sourceName || !language || user->empty() || password->empty()) {
        Fail(response, 400, automation::E_INVALIDARG,
             "A login takes {\"user\": text, \"password\": text, \"source\": optional text, \"language\": "
             "optional text}");
        return;
    }
    // The user name is logged before the password is checked, so failed logins show the name that
    // was tried.
    RequestLog::Current().user = *user;
    // An empty language defaults to CHS; any other value must be a known code, else 400.
    const std::string code = language->empty() ? "CHS" : KnownLanguage(*language);
    if (code.empty()) {
        Fail(response, 400, automation::E_INVALIDARG, "Unknown language " + *language + " (CHS, CHT or EN)");
        return;
    }
    const Source* source = nullptr;
    // An empty source name picks the only source when there is exactly one. With several sources
    // it leaves source null, and the error lists every name.
    if (sourceName->empty() && sources_.size() == 1) source = sources_.front().get();
    for (const auto& candidate : sources_)
        if (!sourceName->empty() && automation::EqualsNoCase(candidate->opened.name, *sourceName))
            source = candidate.get();
    if (!source) {
        std::string names;
        for (const auto& candidate : sources_) names += (names.empty() ? "" : ", ") + candidate->opened.name;
        Fail(response, 400, automation::E_INVALIDARG,
             (sourceName->empty() ? "Name a data source: "
                                  : "Unknown data source " + *sourceName + "; the sources are ") +
                 names);
        return;
    }

    // The throttle is checked before any password lookup, so a throttled name gets 429 even with
    // the right password.
    if (const std::int64_t wait = source->throttle.SecondsUntilAllowed(*user); wait > 0) {
        response.set_header("Retry-After", std::to_string(wait));
        Fail(response, 429, automation::E_ACCESSDENIED,
             "Too many failed logins for this user name; try again in " + std::to_string(wait) + " seconds");
        return;
    }
    // An unknown user, or one without a password, costs the same time as a wrong password.
    const auto login = source->passwords.Find(*user);
    const bool good = login ? PasswordHash::Verify(*password, login->hash)
                            : (PasswordHash::VerifyNothing(*password), false);
    if (!good) {
        source->throttle.RecordFailure(*user);
        Fail(response, 401, automation::E_ACCESSDENIED, "Wrong user name or password");
        return;
    }
    // login is non-null here, because good can only be true when Find returned a login.
    source->throttle.Forget(*user);
    Session session{login->userId, login->userName, source->opened.name, code, 0};
    const std::string token = source->sessions.Open(session);
    Json answer{{"token", token},
                {"user", session.userName},
                {"source", session.source},
                {"language", session.language},
                {"expires", IsoTime(session.expires)}};
    Answer(response, 200, answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void HttpApi::Logout(const httplib::Request& request, httplib::Response& response) {
    const auto caller = Authenticate(request, response);
    if (!caller) return;
    // The token is read again because Caller does not keep it; Authenticate has already shown that
    // it names a live session.
    const std::string token = BearerToken(request);
    caller->source->sessions.Close(token);
    Answer(response, 200, R"({"status":"ok"})");
}

void HttpApi::Call(const httplib::Request& request, httplib::Response& response) {
    const std::string className = request.matches[1], method = request.matches[2];
    // The call name is logged before authentication, so even a 401 answer shows what was tried.
    RequestLog::Current().call = className + "." + method;
    // Authentication comes before the class check, so a caller without a session gets 401 and
    // learns nothing of which classes exist.
    const auto caller = Authenticate(request, response);
    if (!caller) return;
    const auto progId = ReachableProgId(className);
    if (!progId) {
        Fail(response, 404, automation::CO_E_CLASSSTRING,
             "No class " + className + " can be called over the network");
        return;
    }
    const auto body = BodyObject(request, response);
    if (!body) return;
    const auto args = body->find("args");
    if (args != body->end() && !args->is_array()) {
        Fail(response, 400, automation::E_INVALIDARG,
             "\"args\" must be an array of the method's arguments after sDsn");
        return;
    }
    std::string language = caller->session.language;
    // An absent or null "language" keeps the session's language. A non-string such as 12 becomes
    // empty and is answered 400, with dump() showing the value as JSON.
    if (const auto asked = body->find("language"); asked != body->end() && !asked->is_null()) {
        language = asked->is_string() ? KnownLanguage(asked->get<std::string>()) : std::string();
        if (language.empty()) {
            Fail(response, 400, automation::E_INVALIDARG,
                 "Unknown language " + asked->dump() + " (CHS, CHT or EN)");
            return;
        }
    }
    CallAnswer answer;
    try {
        // A descriptor that cannot be built (see BuildCallDescriptor) raises a ComError, which is
        // answered below with status 500.
        const std::string descriptor =
            BuildCallDescriptor(caller->source->opened, caller->session, language, request.remote_addr);
        answer =
            CallComponent(*progId, method, descriptor, args == body->end() ? Json::array() : *args, codec_);
    } catch (const ComError& e) {
        answer = {500, codec_.errorToJson(e)};
    }
    Answer(response, answer.status, answer.body);
}

void HttpApi::Categories(const httplib::Request& request, httplib::Response& response) {
    RequestLog::Current().call = "categories";
    const auto caller = Authenticate(request, response);
    if (!caller) return;
    try {
        // Categories always uses the session's language; the request body is never read.
        const std::string descriptor = BuildCallDescriptor(caller->source->opened, caller->session,
                                                           caller->session.language, request.remote_addr);
        Answer(response, 200, CategoryTreeJson(caller->source->opened.connectString, descriptor));
    } catch (const ComError& e) {
        // Unlike Call, errors here go through HttpStatusOf, so the security service's denial
        // answers 403.
        Answer(response, HttpStatusOf(e), codec_.errorToJson(e));
    }
}

}  // namespace server
