/*
 * Keeps login sessions in t_ServerSession under the SHA-256 hex digest of a random token, so the
 * table never holds the token itself. Open makes a token and inserts its row with an expiry,
 * pruning expired rows on the way. Find checks the token's form, looks up its hash among unexpired
 * rows and slides the expiry forward. Close deletes the row. Each call opens its own connection,
 * and expiry is kept in whole Unix seconds.
 */
#include "server/SessionStore.h"

#include <sodium.h>

#include <algorithm>

#include "host/SuiteDatabase.h"

namespace server {

using automation::Variant;

namespace {

constexpr const char* kSource = "carditem.serve";
constexpr std::size_t kTokenBytes = 32;
// 32 bytes are 256 bits and each base64 character carries 6, so the token is ceil(256/6) = 43
// characters.
constexpr std::size_t kTokenLength = 43;  // base64 of 32 bytes without padding

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string TokenHash(std::string_view token) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    char hex[sizeof digest * 2 + 1];
    // The buffer holds 64 lowercase hex digits plus the NUL; this text is the row's key.
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace

SessionStore::SessionStore(std::string connectString, std::chrono::seconds idle)
    : connectString_(std::move(connectString)), idle_(idle) {}

// Anything that is not 43 URL-safe base64 characters is rejected before any hashing or database
// access.
bool SessionStore::IsTokenForm(std::string_view text) {
    return text.size() == kTokenLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
           });
}

std::string SessionStore::Open(Session& session) const {
    unsigned char secret[kTokenBytes];
    randombytes_buf(secret, sizeof secret);
    // ENCODED_LEN counts the terminating NUL, so the buffer holds the 43 characters plus it.
    char token[sodium_base64_ENCODED_LEN(kTokenBytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(token, sizeof token, secret, sizeof secret, sodium_base64_VARIANT_URLSAFE_NO_PADDING);

    const std::int64_t now = Now();
    // The caller's Session receives the same expiry that is written to the row.
    session.expires = now + idle_.count();
    host::SuiteDatabase db(connectString_, kSource);
    // Prunes every expired session, not only this user's.
    db.Execute("DELETE FROM t_ServerSession WHERE FExpires <= ?", {Variant(now)});
    db.Execute(
        "INSERT INTO t_ServerSession (FTokenHash, FUserID, FUserName, FSource, FLanguage, FExpires) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {Variant(TokenHash(token)), Variant(session.userId), Variant(session.userName),
         Variant(session.source), Variant(session.language), Variant(session.expires)});
    // Only the caller ever sees the plain token; the row holds just its hash.
    return token;
}

std::optional<Session> SessionStore::Find(std::string_view token) const {
    if (!IsTokenForm(token)) return std::nullopt;
    const std::string hash = TokenHash(token);
    const std::int64_t now = Now();
    host::SuiteDatabase db(connectString_, kSource);
    const auto rows = db.Query(
        "SELECT FUserID, FUserName, FSource, FLanguage, FExpires FROM t_ServerSession "
        "WHERE FTokenHash = ? AND FExpires > ?",
        {Variant(hash), Variant(now)});
    if (rows->RowCount() == 0) return std::nullopt;
    Session session{rows->At(0, 0).ToInt32(), rows->At(0, 1).ToString(), rows->At(0, 2).ToString(),
                    rows->At(0, 3).ToString(), rows->At(0, 4).ToInt64()};
    // The expiry moves on once a tenth of the idle time (at most a minute) has gone by since it
    // was last written.
    const std::int64_t step = std::clamp<std::int64_t>(idle_.count() / 10, 1, 60);
    // With idle 1800 and step 60, a session with 1780 seconds left is not rewritten, while one
    // with 1740 left is.
    if (session.expires - now <= idle_.count() - step) {
        session.expires = now + idle_.count();
        // The FExpires < ? condition keeps a concurrent, later extension from being moved back.
        db.Execute("UPDATE t_ServerSession SET FExpires = ? WHERE FTokenHash = ? AND FExpires < ?",
                   {Variant(session.expires), Variant(hash), Variant(session.expires)});
    }
    return session;
}

bool SessionStore::Close(std::string_view token) const {
    if (!IsTokenForm(token)) return false;
    host::SuiteDatabase db(connectString_, kSource);
    // True only when a row was deleted; an unknown or malformed token gives false.
    return db.Execute("DELETE FROM t_ServerSession WHERE FTokenHash = ?", {Variant(TokenHash(token))}) > 0;
}

}  // namespace server
