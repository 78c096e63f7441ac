#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "automation/Object.h"
#include "host/CallerDescriptor.h"
#include "host/SuiteDatabase.h"

namespace host {

// The suite's security service ("QAVBase.SecurityInfo"): who the caller of a descriptor is, and
// whether that user holds a right. Users are the rows of t_User, found by the descriptor's UserID
// (and then its UserName must match) or else by its UserName; rights are the rows of t_UserRight,
// one access mask per object type and operation. An administrator holds every right; a user or a
// right that the database does not hold is denied. Keeps nothing between calls; one thread at a
// time.
class SecurityInfo final : public automation::Object {
public:
    static constexpr std::string_view kProgID = "QAVBase.SecurityInfo";

    // Whether the caller holds every bit of `accessMask` for the object type and operation. When
    // not: raises E_ACCESSDENIED with `source`, naming the user and the operation, if
    // `raiseWhenDenied`; answers false otherwise.
    bool AccessCheck(std::string_view descriptor, std::int32_t objectType, std::int32_t operation,
                     std::int32_t accessMask, bool raiseWhenDenied, std::string_view source);
    // Whether the caller is a known administrator.
    bool IsAdministrator(std::string_view descriptor);
    // The caller's number and name in t_User; E_ACCESSDENIED when the database does not know them.
    std::int32_t GetCurrentUserID(std::string_view descriptor);
    std::string GetCurrentUser(std::string_view descriptor);

    std::string_view TypeName() const override { return "SecurityInfo"; }
    const automation::DispatchTable& Dispatch() const override;

private:
    struct User {
        std::int32_t id = 0;
        std::string name;
        bool administrator = false;
    };
    // The caller's row of t_User, or nothing when the descriptor names no user the database holds.
    static std::optional<User> FindUser(SuiteDatabase& db, const CallerDescriptor& caller);
    static User KnownUser(std::string_view descriptor);
};

}  // namespace host
