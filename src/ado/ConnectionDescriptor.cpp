/*
 * Read turns a descriptor into key/value pairs and refuses, with a DescriptorError, any text that
 * readers could split in different ways. WriteValue writes a single value in a form that Read
 * gives back unchanged. Read walks the text one pair at a time. A braced value runs to its first
 * '}', and an unbraced one runs to the next ';'. Each key is checked against the pairs already
 * kept before it is appended. Every error message passes the text through MaskPasswords, so the
 * refused text is quoted with its passwords hidden.
 */
#include "ado/ConnectionDescriptor.h"

#include "ado/PasswordMask.h"
#include "automation/NoCase.h"

namespace ado {
namespace {

std::string_view TrimSpaces(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // find_last_not_of cannot return npos here, because a non-space was already found. For
    // example, "  ab " gives first 2 and last 3, so the length is 2.
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool HasOuter(std::string_view s, char c) {
    // True when either end is c, even if the other end is not; an empty view never matches.
    return !s.empty() && (s.front() == c || s.back() == c);
}

[[noreturn]] void Ambiguous(std::string_view text, const std::string& why) {
    throw DescriptorError(DescriptorError::Kind::Ambiguous, {},
                          "The connection descriptor is ambiguous (" + why + "): " + MaskPasswords(text));
}

[[noreturn]] void Unwritable(std::string_view value, const std::string& why) {
    throw DescriptorError(
        DescriptorError::Kind::Ambiguous, {},
        "A connection descriptor cannot carry the value (" + why + "): " + MaskPasswords(value));
}

std::string Quoted(std::string_view key) {
    return "'" + std::string(key) + "'";
}

}  // namespace

ConnectionDescriptor ConnectionDescriptor::Read(std::string_view text) {
    ConnectionDescriptor descriptor;
    std::string_view rest = text;
    for (;;) {
        const std::size_t equals = rest.find('=');
        if (equals == std::string_view::npos) {
            // Blanks after the last ';' are accepted, so "a=1; " reads as one pair; any other
            // leftover text raises.
            if (!TrimSpaces(rest).empty()) Ambiguous(text, "text without '=' after the last pair");
            return descriptor;
        }
        const std::string_view key = TrimSpaces(rest.substr(0, equals));
        if (key.empty()) Ambiguous(text, "a pair without a key");
        // A ";" in a key means an empty pair or a word without "=" before it; its text is not
        // quoted, since it may be the unbraced end of a value.
        if (key.find(';') != std::string_view::npos) Ambiguous(text, "an empty pair or text without '='");
        if (HasOuter(key, '\t')) Ambiguous(text, "a tab around the key " + Quoted(key));
        // Only spaces are trimmed after '=', so a tab at the start of the value is kept and
        // reaches the tab check below.
        rest = TrimSpaces(rest.substr(equals + 1));

        std::string_view value;
        if (!rest.empty() && rest.front() == '{') {
            const std::size_t close = rest.find('}');
            if (close == std::string_view::npos) Ambiguous(text, "no '}' closes the value of " + Quoted(key));
            // The value is the text strictly between the braces. It ends at the first '}', so it
            // can never hold one. For example, "{a;b}" gives a;b.
            value = rest.substr(1, close - 1);
            if (HasOuter(value, ' ')) Ambiguous(text, "blanks inside the braces of " + Quoted(key));
            rest.remove_prefix(close + 1);
            const std::size_t semicolon = rest.find(';');
            // substr with npos takes the rest of the text, so a braced value at the very end with
            // no ';' after it is accepted.
            if (!TrimSpaces(rest.substr(0, semicolon)).empty())
                Ambiguous(text, "text between '}' and ';' after " + Quoted(key));
            // With no ';' the text is used up, and the next pass of the loop returns the
            // descriptor.
            rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        } else {
            const std::size_t semicolon = rest.find(';');
            // An unbraced value may be empty, as in "k=;".
            value = TrimSpaces(rest.substr(0, semicolon));
            if (HasOuter(value, '\t')) Ambiguous(text, "a tab around the value of " + Quoted(key));
            if (!value.empty() && (value.front() == '"' || value.front() == '\''))
                Ambiguous(text,
                          "the value of " + Quoted(key) + " begins with a quote; braces must enclose it");
            rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        }

        // Find compares keys without regard to case, so "Key=1;KEY=2" raises RepeatedKey with KEY
        // as its key.
        if (descriptor.Find(key))
            throw DescriptorError(DescriptorError::Kind::RepeatedKey, std::string(key),
                                  Quoted(key) + " occurs twice in the connection descriptor");
        descriptor.pairs_.emplace_back(std::string(key), std::string(value));
    }
}

std::optional<std::string> ConnectionDescriptor::Find(std::string_view key) const {
    // A linear scan that returns the first match, which is the only match, since Read never keeps
    // a key twice.
    for (const auto& [k, v] : pairs_)
        if (automation::EqualsNoCase(k, key)) return v;
    return std::nullopt;
}

std::string ConnectionDescriptor::WriteValue(std::string_view value) {
    // This check comes first because neither form can keep an outer space: Read trims it from a
    // bare value and refuses it inside braces.
    if (HasOuter(value, ' ')) Unwritable(value, "it begins or ends with a blank");
    const bool plain =
        value.find(';') == std::string_view::npos && !HasOuter(value, '\t') &&
        (value.empty() || (value.front() != '{' && value.front() != '"' && value.front() != '\''));
    if (plain) return std::string(value);
    // Read ends a braced value at its first '}', so a braced value cannot hold one.
    if (value.find('}') != std::string_view::npos) Unwritable(value, "it needs braces but holds '}'");
    return "{" + std::string(value) + "}";
}

}  // namespace ado
