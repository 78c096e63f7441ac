/*
 * Wraps libsodium's argon2id string hashes. sodium_init runs once per process before any hashing.
 * Make hashes at libsodium's interactive cost, and Verify lets the stored string supply its own
 * salt and cost. VerifyNothing verifies against a decoy hash, made on first use from random bytes
 * through Make.
 */
#include "server/PasswordHash.h"

#include <sodium.h>

#include "automation/ComError.h"

namespace server {
namespace {

constexpr const char* kSource = "carditem.passwd";

void StartSodium() {
    // A function-local static runs sodium_init once even across threads; if it throws, the
    // language retries the initialisation on the next call.
    static const bool started = [] {
        if (sodium_init() < 0)
            throw automation::ComError(automation::E_FAIL, kSource, "libsodium did not start");
        return true;
    }();
    (void)started;
}

// A hash of a random password, made once, that VerifyNothing checks against.
const std::string& DecoyHash() {
    static const std::string decoy = [] {
        unsigned char secret[32];
        randombytes_buf(secret, sizeof secret);
        // The decoy goes through Make, so it carries the same cost as stored hashes that Make
        // produced.
        return PasswordHash::Make(std::string_view(reinterpret_cast<const char*>(secret), sizeof secret));
    }();
    return decoy;
}

}  // namespace

std::string PasswordHash::Make(std::string_view password) {
    StartSodium();
    if (password.empty())
        throw automation::ComError(automation::E_INVALIDARG, kSource, "The password is empty");
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw automation::ComError(automation::E_FAIL, kSource, "Not enough memory to hash the password");
    // crypto_pwhash_str writes a NUL-terminated string, and the array converts to std::string up
    // to that NUL.
    return hash;
}

bool PasswordHash::Verify(std::string_view password, const std::string& stored) {
    StartSodium();
    // libsodium reads the stored hash as a C string, hence c_str; its own result of 0 means a
    // match.
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

void PasswordHash::VerifyNothing(std::string_view password) {
    (void)Verify(password, DecoyHash());
}

}  // namespace server
