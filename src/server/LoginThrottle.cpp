/*
 * Counts failed logins per lower-cased name in t_LoginFailure, opening a fresh database connection
 * for each call. RecordFailure prunes rows that are older than the window and then adds one.
 * SecondsUntilAllowed counts the name's rows inside the window. Forget drops the name's rows after
 * a successful login. Times are whole Unix seconds taken from the system clock.
 */
#include "server/LoginThrottle.h"

#include "automation/NoCase.h"
#include "host/SuiteDatabase.h"

namespace server {

using automation::Variant;

namespace {

constexpr const char* kSource = "carditem.serve";

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

LoginThrottle::LoginThrottle(std::string connectString, int limit, std::chrono::seconds window)
    : connectString_(std::move(connectString)), limit_(limit), window_(window) {}

std::int64_t LoginThrottle::SecondsUntilAllowed(std::string_view userName) const {
    const std::int64_t now = Now();
    host::SuiteDatabase db(connectString_, kSource);
    const auto rows =
        db.Query("SELECT FTime FROM t_LoginFailure WHERE FUserName = ? AND FTime > ? ORDER BY FTime DESC",
                 {Variant(automation::LowerAscii(userName)), Variant(now - window_.count())});
    // Fewer than limit failures inside the window means no wait.
    if (rows->RowCount() < static_cast<std::size_t>(limit_)) return 0;
    // The attempt is allowed again once fewer than `limit` failures remain in the window.
    const std::int64_t leaves = rows->At(static_cast<std::size_t>(limit_) - 1, 0).ToInt64() + window_.count();
    // Never below 1, so a refused attempt always reports some wait; with now at 1059 the answer is
    // 1.
    return std::max<std::int64_t>(1, leaves - now);
}

void LoginThrottle::RecordFailure(std::string_view userName) const {
    const std::int64_t now = Now();
    host::SuiteDatabase db(connectString_, kSource);
    // Every name's expired rows are pruned on each failure, which keeps the table to failures
    // still inside the window.
    db.Execute("DELETE FROM t_LoginFailure WHERE FTime <= ?", {Variant(now - window_.count())});
    db.Execute("INSERT INTO t_LoginFailure (FUserName, FTime) VALUES (?, ?)",
               {Variant(automation::LowerAscii(userName)), Variant(now)});
}

void LoginThrottle::Forget(std::string_view userName) const {
    host::SuiteDatabase db(connectString_, kSource);
    db.Execute("DELETE FROM t_LoginFailure WHERE FUserName = ?", {Variant(automation::LowerAscii(userName))});
}

}  // namespace server
