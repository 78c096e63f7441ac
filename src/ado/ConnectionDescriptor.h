#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ado {

// Why a descriptor cannot be read: a key that occurs twice, or text that two readers of
// descriptors would take apart differently. The message names the fault and quotes the
// descriptor with its passwords masked; it never quotes a value on its own.
class DescriptorError : public std::runtime_error {
  public:
    enum class Kind { RepeatedKey, Ambiguous };
    DescriptorError(Kind kind, std::string key, const std::string& message)
        : std::runtime_error(message), kind_(kind), key_(std::move(key)) {}

    Kind What() const { return kind_; }
    // The key of a repeated-key fault, as written the second time.
    const std::string& Key() const { return key_; }

  private:
    Kind kind_;
    std::string key_;
};

// The one reading of a connection descriptor, the text that every call hands to the component
// and that the component hands on whole to the host services ("ConnectString={...};UserName=...;
// UserID=...;LANGUAGE=..."). Pairs key=value are separated by ";". Blanks are spaces only. The key
// is the text up to the first "=" with its blanks removed. A value that begins with "{" runs to
// the first "}" (so it may hold ";" and "=" but never "}"); any other value runs to the next ";",
// blanks removed. Keys compare without regard to case.
//
// Only text that every reader takes apart alike is read; anything else is refused with a
// DescriptorError before a pair is used:
//  - a key that occurs twice (RepeatedKey);
//  - a pair with an empty key, and text that has no "=" (an empty pair ";;", a stray word), which
//    readers either stop at, skip, or join to the next key;
//  - text between a "}" and the next ";", an unclosed "{", and blanks just inside the braces;
//  - a key or unbraced value with a tab at either end, or an unbraced value that begins with a
//    quote, which readers that trim tabs or honour quotes read differently.
// A plain value type; any thread.
class ConnectionDescriptor {
  public:
    static ConnectionDescriptor Read(std::string_view text);

    // The pairs in the order written, keys as written (without their blanks).
    const std::vector<std::pair<std::string, std::string>>& Pairs() const { return pairs_; }
    std::optional<std::string> Find(std::string_view key) const;

    // The text that Read turns back into `value`: the value itself, or the value between braces
    // when it holds ";", begins with "{" or a quote, or has a tab at an end. Raises an Ambiguous
    // DescriptorError for a value that no descriptor can carry (one that would need braces but
    // holds "}", or begins or ends with a space).
    static std::string WriteValue(std::string_view value);

  private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

}  // namespace ado
