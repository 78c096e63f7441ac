/*
 * Answers the security service's questions. Each call parses the caller's descriptor, opens its
 * database and finds the caller's t_User row through FindUser, which every public method shares.
 * AccessCheck compares the rights row for the object type and operation with the requested mask,
 * and skips that check for administrators. IsAdministrator answers false for an unknown user,
 * while the user lookups raise E_ACCESSDENIED through KnownUser. Dispatch maps the automation
 * method names onto these calls.
 */
#include "host/SecurityInfo.h"

#include <cstdio>

#include "automation/ComError.h"
#include "host/SuiteDatabase.h"

namespace host {
namespace {

using automation::Args;
using automation::Variant;

constexpr const char* kSource = "QAVBase.SecurityInfo";

// Formats the mask as unsigned hex for messages, so -1 reads 0xFFFFFFFF. Sixteen bytes hold the
// longest such text.
std::string Hex(std::int32_t mask) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(mask));
    return text;
}

}  // namespace

std::optional<SecurityInfo::User> SecurityInfo::FindUser(SuiteDatabase& db, const CallerDescriptor& caller) {
    std::shared_ptr<const ado::ResultSet> rows;
    // The number takes precedence over the name, and a descriptor with neither names nobody.
    if (caller.UserID) {
        // A UserID that is not numeric names nobody rather than falling back to the name.
        const std::optional<std::int32_t> id = caller.NumericUserID();
        if (!id) return std::nullopt;
        rows =
            db.Query("SELECT FUserID, FName, FAdministrator FROM t_User WHERE FUserID = ?", {Variant(*id)});
    } else if (!caller.UserName.empty()) {
        rows = db.Query("SELECT FUserID, FName, FAdministrator FROM t_User WHERE FName = ?",
                        {Variant(caller.UserName)});
    } else {
        return std::nullopt;
    }
    // No row, or several rows (a name shared by users), both count as nobody.
    if (rows->RowCount() != 1) return std::nullopt;
    User user{rows->At(0, 0).ToInt32(), rows->At(0, 1).ToString(), rows->At(0, 2).ToBool()};
    // A descriptor whose number and name belong to different users names nobody.
    if (caller.UserID && !caller.UserName.empty() && caller.UserName != user.name) return std::nullopt;
    return user;
}

SecurityInfo::User SecurityInfo::KnownUser(std::string_view descriptor) {
    const CallerDescriptor caller = CallerDescriptor::Parse(descriptor, kSource);
    SuiteDatabase db(caller.ConnectString, kSource);
    std::optional<User> user = FindUser(db, caller);
    if (!user)
        throw automation::ComError(
            automation::E_ACCESSDENIED, kSource,
            "Access denied: the user " + caller.UserText() + " is not known to the database");
    return *user;
}

bool SecurityInfo::AccessCheck(std::string_view descriptor, std::int32_t objectType, std::int32_t operation,
                               std::int32_t accessMask, bool raiseWhenDenied, std::string_view source) {
    // Parse failures and database errors carry the caller's `source`, not this service's.
    const CallerDescriptor caller = CallerDescriptor::Parse(descriptor, source);
    SuiteDatabase db(caller.ConnectString, std::string(source));
    const std::optional<User> user = FindUser(db, caller);
    std::string denial;
    if (!user) {
        denial = "Access denied: the user " + caller.UserText() + " is not known to the database";
    } else if (!user->administrator) {
        const auto rights = db.Query(
            "SELECT FAccessMask FROM t_UserRight WHERE FUserID = ? AND FObjectType = ? AND FOperation = ?",
            {Variant(user->id), Variant(objectType), Variant(operation)});
        // Zero or several rights rows deny. Example: mask 0x6 passes against granted 0x7 but fails
        // against 0x4, since 0x4 & 0x6 = 0x4. A zero mask passes whenever exactly one row exists.
        const std::int32_t granted = rights->RowCount() == 1 ? rights->At(0, 0).ToInt32() : 0;
        if (rights->RowCount() != 1 || (granted & accessMask) != accessMask)
            denial = "Access denied: the user '" + user->name + "' (ID " + std::to_string(user->id) +
                     ") lacks the right " + Hex(accessMask) + " for operation " + std::to_string(operation) +
                     " on object type " + std::to_string(objectType);
    }
    // An empty denial means the user is an administrator or holds every requested bit.
    if (denial.empty()) return true;
    if (raiseWhenDenied) throw automation::ComError(automation::E_ACCESSDENIED, std::string(source), denial);
    return false;
}

bool SecurityInfo::IsAdministrator(std::string_view descriptor) {
    const CallerDescriptor caller = CallerDescriptor::Parse(descriptor, kSource);
    SuiteDatabase db(caller.ConnectString, kSource);
    const std::optional<User> user = FindUser(db, caller);
    return user && user->administrator;
}

std::int32_t SecurityInfo::GetCurrentUserID(std::string_view descriptor) {
    // Both user lookups go through KnownUser, so each raises E_ACCESSDENIED for an unknown caller
    // and opens the database afresh.
    return KnownUser(descriptor).id;
}

std::string SecurityInfo::GetCurrentUser(std::string_view descriptor) {
    return KnownUser(descriptor).name;
}

const automation::DispatchTable& SecurityInfo::Dispatch() const {
    static const automation::DispatchTable table = [] {
        using Self = SecurityInfo;
        automation::DispatchTable t;
        t.Method<Self>(
            "AccessCheck",
            {{"sDsn"},
             {"ObjectType", true},
             {"Operation", true},
             {"AccessMask", true},
             {"bRaiseError", false, true, Variant(true)},
             {"Source", true, true, Variant("")}},
            [](Self& self, Args& a) {
                // The arguments are read in declared order: descriptor, object type, operation,
                // mask, raise flag, source.
                return Variant(self.AccessCheck(automation::ArgString(a, 0), automation::ArgInt32(a, 1),
                                                automation::ArgInt32(a, 2), automation::ArgInt32(a, 3),
                                                automation::ArgBool(a, 4), automation::ArgString(a, 5)));
            });
        t.Method<Self>("IsAdministrator", {{"sDsn"}}, [](Self& self, Args& a) {
            return Variant(self.IsAdministrator(automation::ArgString(a, 0)));
        });
        t.Method<Self>("GetCurrentUserID", {{"sDsn"}}, [](Self& self, Args& a) {
            return Variant(self.GetCurrentUserID(automation::ArgString(a, 0)));
        });
        t.Method<Self>("GetCurrentUser", {{"sDsn"}}, [](Self& self, Args& a) {
            return Variant(self.GetCurrentUser(automation::ArgString(a, 0)));
        });
        return t;
    }();
    return table;
}

}  // namespace host
