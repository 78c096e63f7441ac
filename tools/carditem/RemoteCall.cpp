/*
 * Sends one method call to a remote server over HTTP and prints the server's answer the way the
 * local call prints its own. First every JSON argument is parsed into the call body. Then it logs
 * in with the user and password to get a token, posts the call to a path built from the escaped
 * class and method names, and logs out. The login must come first, since its token authorizes both
 * the call and the logout. Answers the server sends are printed unchanged; a request that gets no
 * answer, or any thrown error, becomes the JSON error object on `err`.
 */
#include "RemoteCall.h"

#include <httplib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>

#include "JsonValues.h"

namespace carditem {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kSource = "carditem";
constexpr const char* kJson = "application/json";

// Builds the E_FAIL error thrown when a request gets no HTTP answer at all, naming the URL and
// httplib's text for the transport error.
automation::ComError Unreachable(const std::string& url, httplib::Error error) {
    return automation::ComError(automation::E_FAIL, kSource,
                                "Cannot reach the server " + url + ": " + httplib::to_string(error));
}

std::string Password(std::istream& in) {
    // The environment variable wins only when it is set and non-empty; an empty value falls
    // through to reading one line of `in`.
    if (const char* env = std::getenv("CARDITEM_PASSWORD"); env && *env) return env;
    std::string line;
    std::getline(in, line);
    // Strips a trailing carriage return, so a CRLF-ended line such as "pw\r" gives "pw".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// A name as one segment of a URL path: letters, digits, ".", "_" and "-" as they are, any other
// byte percent-encoded.
std::string PathSegment(const std::string& name) {
    std::string segment;
    for (const unsigned char c : name) {
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
            segment += static_cast<char>(c);
        } else {
            // Four bytes hold "%", two hex digits and the terminating NUL; a space becomes "%20"
            // and "/" becomes "%2F", so a name can never add path segments.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            segment += escaped;
        }
    }
    return segment;
}

// The body of an answer the server sent, one line as the local form prints it.
void Print(std::ostream& stream, const std::string& body) {
    stream << body;
    // Adds a newline only when the body lacks one; an empty body prints as a single empty line.
    if (body.empty() || body.back() != '\n') stream << '\n';
}

}  // namespace

int RunRemoteCall(const std::string& url, const std::string& user, const std::string& language,
                  const std::string& className, const std::string& method,
                  const std::vector<std::string>& jsonArgs, std::istream& in, std::ostream& out,
                  std::ostream& err) {
    try {
        Json call{{"args", Json::array()}};
        // Read as the local form reads them (the same depth limit, the same errors); the first
        // argument after the descriptor is argument 2.
        for (std::size_t i = 0; i < jsonArgs.size(); ++i)
            call["args"].push_back(ParseJson(jsonArgs[i], "argument " + std::to_string(i + 2)));
        // The password is read only after every argument parsed, so a bad argument fails before
        // anything is taken from `in`.
        Json login{{"user", user}, {"password", Password(in)}};
        if (!language.empty()) login["language"] = language;

        httplib::Client client(url);
        client.set_tcp_nodelay(true);
        auto answer = client.Post("/v1/login", login.dump(), kJson);
        if (!answer) throw Unreachable(url, answer.error());
        // A refused login prints the server's body to `err` and ends with 1 without making the
        // call.
        if (answer->status != 200) {
            Print(err, answer->body);
            return 1;
        }
        // If the body is not JSON or has no string "token", nlohmann throws and the std::exception
        // handler below reports it.
        const std::string token = Json::parse(answer->body).at("token").get<std::string>();
        const httplib::Headers bearer{{"Authorization", "Bearer " + token}};
        answer = client.Post(("/v1/call/" + PathSegment(className) + "/" + PathSegment(method)).c_str(),
                             bearer, call.dump(), kJson);
        if (!answer) throw Unreachable(url, answer.error());
        const bool ok = answer->status == 200;
        Print(ok ? out : err, answer->body);
        // The logout's answer is ignored and does not change the exit code; it is skipped only
        // when the call got no answer and threw above.
        client.Post("/v1/logout", bearer, "", kJson);
        return ok ? 0 : 1;
    } catch (const automation::ComError& e) {
        err << ErrorToJson(e) << '\n';
    } catch (const std::exception& e) {
        err << ErrorToJson(automation::ComError(automation::E_FAIL, kSource, e.what())) << '\n';
    }
    return 1;
}

}  // namespace carditem
