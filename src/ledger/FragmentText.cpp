/*
 * Checks the names that the ledger routines splice into SQL text, and either hands each back
 * unchanged or throws a ComError with errInvalidProcedureCall and the current error source. Every
 * check comes down to IsPlainIdentifier, which needs IsPlainSqlName and no T-SQL keyword match.
 * Qualified names and prefixes are split at each dot, and every piece is checked the same way.
 */
#include "ledger/FragmentText.h"

#include "ado/tsql/Token.h"
#include "automation/ComError.h"
#include "frame/ErrorSource.h"

namespace dozud {

namespace {

[[noreturn]] void RefuseName(const std::string& name, std::string_view what) {
    throw automation::ComError(automation::errInvalidProcedureCall, CurrentErrorSource(),
                               std::string(what) + " is not a plain SQL name: '" + name + "'");
}

// Whether `text` is plain identifiers each followed by "." when `trailingDot`, or joined by "."
// otherwise.
bool IsDottedNames(std::string_view text, bool trailingDot) {
    // For a prefix the one trailing dot is cut first, so "I." is checked as "I", while "I.."
    // leaves "I." and fails on its empty second piece.
    if (trailingDot) {
        if (text.empty() || text.back() != '.') return false;
        text.remove_suffix(1);
    }
    for (;;) {
        const auto dot = text.find('.');
        if (!IsPlainIdentifier(text.substr(0, dot))) return false;
        if (dot == std::string_view::npos) return true;
        text.remove_prefix(dot + 1);
    }
}

}  // namespace

bool IsPlainIdentifier(std::string_view text) {
    return IsPlainSqlName(text) && tsql::KeywordOf(text) == tsql::Keyword::None;
}

const std::string& PlainName(const std::string& name, std::string_view what) {
    if (!IsPlainIdentifier(name)) RefuseName(name, what);
    return name;
}

const std::string& QualifiedName(const std::string& name, std::string_view what, bool allowEmpty) {
    if (!(name.empty() && allowEmpty) && !IsDottedNames(name, /*trailingDot=*/false)) RefuseName(name, what);
    return name;
}

const std::string& NamePrefix(const std::string& prefix, std::string_view what) {
    if (!prefix.empty() && !IsDottedNames(prefix, /*trailingDot=*/true)) RefuseName(prefix, what);
    return prefix;
}

}  // namespace dozud
