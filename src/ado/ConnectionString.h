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

    std::optional<std::string> Find(std::string_view key) const;
    std::string Value(std::string_view key, std::string_view defaultValue = {}) const;

    // The text as it was given.
    const std::string& Text() const { return text_; }
    // The same pairs in one spelling (keys in lower case, values as given, braces where needed):
    // two texts that name the same pairs share their pool and their transaction participant.
    const std::string& Key() const { return key_; }

  private:
    std::string text_;
    std::string key_;
    std::vector<std::pair<std::string, std::string>> pairs_;  // keys in lower case, in first-seen order
};

}  // namespace ado
