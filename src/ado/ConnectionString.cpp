/*
 * Parses OLE DB connection strings into lower-case keys, each with its last value, and builds a
 * single canonical Key text from those pairs. WriteValue encloses a value so that Parse reads it
 * back whole. Parse moves forward from position i. For each segment it decides whether it is an
 * empty pair or a key followed by a bare, braced or quoted value. A repeated key is merged in
 * place. Malformed input raises ADO's invalid-argument ComError, with the passwords in the quoted
 * text masked.
 */
#include "ado/ConnectionString.h"

#include <algorithm>

#include "ado/AdoError.h"
#include "ado/PasswordMask.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"

namespace ado {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

[[noreturn]] void Malformed(std::string_view text, std::string_view why) {
    throw automation::ComError(
        adErrInvalidArgument, "ADODB.Connection",
        "Connection string is malformed (" + std::string(why) + "): " + MaskPasswords(text));
}

}  // namespace

ConnectionString ConnectionString::Parse(std::string_view text) {
    ConnectionString cs;
    cs.text_ = std::string(text);
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t eq = text.find('=', i);
        const std::size_t semi = text.find(';', i);
        // A ';' before the next '=', or no '=' at all, means the segment has no key. Blank
        // segments such as ";;" or a trailing ";" are skipped; anything else raises.
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            if (!Trim(text.substr(i, semi == std::string_view::npos ? std::string_view::npos : semi - i))
                     .empty())
                Malformed(text, "a pair without '='");
            if (semi == std::string_view::npos) break;
            i = semi + 1;
            continue;
        }
        // Keys are lower-cased here, so the merge below and the sort for Key compare a single
        // spelling.
        const std::string key = automation::LowerAscii(Trim(text.substr(i, eq - i)));
        if (key.empty()) Malformed(text, "an empty key");
        std::size_t j = eq + 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        std::string value;
        // Only blanks before an enclosure are skipped; the bare branch trims both ends itself.
        if (j < text.size() && (text[j] == '{' || text[j] == '"' || text[j] == '\'')) {
            // A brace closes with '}' and a quote closes with the same quote. The value is the
            // text strictly between them, so 'a;b' gives a;b.
            const char close = text[j] == '{' ? '}' : text[j];
            const std::size_t end = text.find(close, j + 1);
            if (end == std::string_view::npos) Malformed(text, std::string("no closing ") + close);
            value = std::string(text.substr(j + 1, end - j - 1));
            j = end + 1;
            // Only blanks may follow the closing character before the ';' or the end. j stops on
            // the ';', so i = j + 1 starts just past it.
            while (j < text.size() && text[j] != ';') {
                if (text[j] != ' ' && text[j] != '\t')
                    Malformed(text, "text after a closing " + std::string(1, close));
                ++j;
            }
        } else {
            const std::size_t end = text.find(';', j);
            value = std::string(
                Trim(text.substr(j, end == std::string_view::npos ? std::string_view::npos : end - j)));
            // With no ';', j is set to the end of the text, so i = j + 1 goes past it and the loop
            // stops.
            j = end == std::string_view::npos ? text.size() : end;
        }
        // A repeated key overwrites the value where the key was first seen, so "A=1;a=2" leaves
        // the single pair a=2.
        bool replaced = false;
        for (auto& [k, v] : cs.pairs_) {
            if (k == key) {
                v = value;
                replaced = true;
            }
        }
        if (!replaced) cs.pairs_.emplace_back(key, std::move(value));
        i = j + 1;
    }
    // A sorted copy is used so that texts naming the same pairs in another order give the same
    // Key, while Pairs keeps the first-seen order.
    auto sorted = cs.pairs_;
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [k, v] : sorted) cs.key_ += k + "=" + WriteValue(v) + ";";
    return cs;
}

// Every value that Parse gives has one of these forms: a braced value holds no "}", a quoted one
// not its quote, and a bare one no ";", no blank at an end and no brace or quote at its start.
std::string ConnectionString::WriteValue(std::string_view v) {
    // Trim(v).size() == v.size() means there is no space or tab at either end.
    const bool bare = v.find(';') == std::string_view::npos && Trim(v).size() == v.size() &&
                      (v.empty() || (v.front() != '{' && v.front() != '"' && v.front() != '\''));
    if (bare) return std::string(v);
    // Braces are tried first, then double quotes, then single quotes. For example, a}b; needs an
    // enclosure and holds '}', so it is written as "a}b;".
    if (v.find('}') == std::string_view::npos) return "{" + std::string(v) + "}";
    if (v.find('"') == std::string_view::npos) return "\"" + std::string(v) + "\"";
    if (v.find('\'') == std::string_view::npos) return "'" + std::string(v) + "'";
    throw automation::ComError(
        adErrInvalidArgument, "ADODB.Connection",
        "A connection string value that needs an enclosure cannot hold all of }, \" and ': " +
            MaskPasswords(v));
}

std::optional<std::string> ConnectionString::Find(std::string_view key) const {
    for (const auto& [k, v] : pairs_)
        if (automation::EqualsNoCase(k, key)) return v;
    return std::nullopt;
}

// The default is used only when the key is absent; a key that is present with an empty value gives
// the empty string.
std::string ConnectionString::Value(std::string_view key, std::string_view defaultValue) const {
    auto v = Find(key);
    return v ? *v : std::string(defaultValue);
}

}  // namespace ado
