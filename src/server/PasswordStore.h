#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The password hashes of a suite database's users (t_UserPassword, keyed by t_User's number).
// Opens a connection of the data-access layer per operation; any thread.
class PasswordStore {
  public:
    explicit PasswordStore(std::string connectString) : connectString_(std::move(connectString)) {}

    // A user as t_User names it, with the stored hash.
    struct Login {
        std::int32_t userId = 0;
        std::string userName;  // as t_User spells it
        std::string hash;
    };

    // Stores a new hash of `password` for the user of that name. Raises ComError E_INVALIDARG
    // naming the user when t_User does not hold it, or when a connection descriptor cannot carry
    // the name (it begins or ends with a blank, or needs braces and holds "}").
    void SetPassword(std::string_view userName, std::string_view password) const;
    // The user of that name (compared as t_User compares names) with its hash; nothing when the
    // user is unknown or has no password.
    std::optional<Login> Find(std::string_view userName) const;

  private:
    std::string connectString_;
};

}  // namespace server
