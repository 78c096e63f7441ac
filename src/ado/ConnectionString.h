#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ado {

// A connection string in OLE DB syntax: `key=value` pairs separated by ";". Keys compare without
// regard to case and blanks around keys and values are dropped; a value that holds ";" is written
// between braces ({...}) or quotes ("..." or '...'); a later pair replaces an earlier one of the
// same key. A plain value type.
class ConnectionString {
  public:
    // Parses the text; raises ADO's invalid-argument error naming the fault for an unterminated
    // brace or quote or a pair without "=".
    static ConnectionString Parse(std::string_view text);

    // The text that Parse reads back as `value`: the value bare when that keeps it whole, else
    // between the first of braces, double or single quotes that it does not hold. Raises the
    // invalid-argument error for a value that no enclosure can hold.
    static std::string WriteValue(std::string_view value);

    std::optional<std::string> Find(std::string_view key) const;
    std::string Value(std::string_view key, std::string_view defaultValue = {}) const;

    // The text as it was given.
    const std::string& Text() const { return text_; }
    // The pairs in one spelling: keys in lower case and in order, each value bare or between
    // braces or quotes as its text allows. Two texts share a key exactly when they name the same
    // pairs, and Parse(Key()) names them again: the key is the identity of a pooled session and
    // of a transaction participant.
    const std::string& Key() const { return key_; }
    // The pairs: keys in lower case, in the order first seen, each with its last value.
    const std::vector<std::pair<std::string, std::string>>& Pairs() const { return pairs_; }

  private:
    std::string text_;
    std::string key_;
    std::vector<std::pair<std::string, std::string>> pairs_;  // keys in lower case, in first-seen order
};

}  // namespace ado
