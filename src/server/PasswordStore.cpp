/*
 * Reads and writes t_UserPassword rows keyed by t_User.FUserID. SetPassword hashes first, so an
 * empty password fails before any database work. It then checks that the user exists and that its
 * name fits a connection descriptor, and only then updates or inserts the hash. Find joins the two
 * tables, so a user without a stored hash reads the same as an unknown one.
 */
#include "server/PasswordStore.h"

#include "ado/ConnectionDescriptor.h"
#include "automation/ComError.h"
#include "host/SuiteDatabase.h"
#include "server/PasswordHash.h"

namespace server {

using automation::Variant;

namespace {
constexpr const char* kSource = "carditem.passwd";
}

void PasswordStore::SetPassword(std::string_view userName, std::string_view password) const {
    const std::string hash = PasswordHash::Make(password);
    host::SuiteDatabase db(connectString_, kSource);
    const auto user =
        db.Query("SELECT FUserID FROM t_User WHERE FName = ?", {Variant(std::string(userName))});
    if (user->RowCount() == 0)
        throw automation::ComError(automation::E_INVALIDARG, kSource,
                                   "The database has no user named " + std::string(userName));
    // The server names the user in every call's descriptor: a name that no descriptor can carry
    // would log in and then fail every call.
    try {
        // The written text is discarded; only whether WriteValue throws DescriptorError matters
        // here.
        ado::ConnectionDescriptor::WriteValue(std::string(userName));
    } catch (const ado::DescriptorError& e) {
        throw automation::ComError(automation::E_INVALIDARG, kSource,
                                   std::string("The user name cannot be used over the network: ") + e.what());
    }
    // Only the first matching t_User row is used.
    const Variant userId = user->At(0, 0);
    // Execute's count of affected rows decides the path: zero means the user has no hash row yet,
    // so one is inserted.
    if (db.Execute("UPDATE t_UserPassword SET FHash = ? WHERE FUserID = ?", {Variant(hash), userId}) == 0)
        db.Execute("INSERT INTO t_UserPassword (FUserID, FHash) VALUES (?, ?)", {userId, Variant(hash)});
}

std::optional<PasswordStore::Login> PasswordStore::Find(std::string_view userName) const {
    host::SuiteDatabase db(connectString_, "carditem.serve");
    const auto rows = db.Query(
        "SELECT u.FUserID, u.FName, p.FHash FROM t_User u INNER JOIN t_UserPassword p ON p.FUserID = "
        "u.FUserID "
        "WHERE u.FName = ?",
        {Variant(std::string(userName))});
    if (rows->RowCount() == 0) return std::nullopt;
    // userName comes from t_User, so it is that table's spelling, not necessarily the text that
    // was asked for.
    return Login{rows->At(0, 0).ToInt32(), rows->At(0, 1).ToString(), rows->At(0, 2).ToString()};
}

}  // namespace server
