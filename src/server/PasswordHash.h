#pragma once
#include <string>
#include <string_view>

namespace server {

// Salted slow password hashes: argon2id through libsodium, in its self-describing string form
// (algorithm, cost, salt and hash). Any thread.
class PasswordHash {
  public:
    // A new hash of the password with a fresh random salt. Raises ComError E_FAIL when the hash
    // cannot be made (out of memory) and E_INVALIDARG for an empty password.
    static std::string Make(std::string_view password);
    // Whether the password matches the stored hash; false for a hash that is not one.
    static bool Verify(std::string_view password, const std::string& stored);
    // Spends the time of one Verify against a hash of the same cost, for a login whose user has
    // no hash, so that an unknown user and a wrong password cost the same.
    static void VerifyNothing(std::string_view password);
};

}  // namespace server
