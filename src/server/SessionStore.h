#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// Who a session is: filled at login, read on every call.
struct Session {
    std::int32_t userId = 0;
    std::string userName;
    std::string source;        // the data source's name
    std::string language;      // CHS, CHT or EN
    std::int64_t expires = 0;  // seconds since 1970, UTC
};

// The sessions of one data source, kept in its database (t_ServerSession) so that every server
// process of that database accepts a token that one of them issued. A token is 256 random bits
// in URL-safe base64 (43 characters); the table holds only its SHA-256. A session expires after
// `idle` without a call; a call moves its expiry on (written at most every few seconds, so that
// calls in a row cost no write each). Opens a connection of the data-access layer per operation;
// any thread.
class SessionStore {
  public:
    SessionStore(std::string connectString, std::chrono::seconds idle);

    // A new session: answers the token, which exists only in the answer.
    std::string Open(Session& session) const;
    // The live session of a token, its expiry moved on; nothing for an unknown, forged or
    // expired token.
    std::optional<Session> Find(std::string_view token) const;
    // Ends the session of a token; false when there was none.
    bool Close(std::string_view token) const;

    // Whether text has the form of a token (so that anything else is refused unread).
    static bool IsTokenForm(std::string_view text);

  private:
    std::string connectString_;
    std::chrono::seconds idle_;
};

}  // namespace server
