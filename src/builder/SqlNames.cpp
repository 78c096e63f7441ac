/*
 * Guards texts that are written into statement texts. IsPlainSqlName accepts only a single
 * identifier token; PlainSqlName returns the name unchanged or raises a business error naming what
 * was checked. LikeLiteral prefixes every LIKE wildcard and the escape character itself with
 * kLikeEscape.
 */
#include "builder/SqlNames.h"

#include <algorithm>

#include "automation/ComError.h"
#include "frame/ErrorNumbers.h"
#include "frame/ErrorSource.h"

namespace dozud {

namespace {

bool IsNameStart(char c) {
    // Only ASCII letters count; bytes of other scripts fail the check.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

bool IsPlainSqlName(std::string_view name) {
    // The first character is tested twice, once as a name start and once by the all_of loop; an
    // empty name is refused.
    return !name.empty() && IsNameStart(name.front()) && std::all_of(name.begin(), name.end(), [](char c) {
        return IsNameStart(c) || (c >= '0' && c <= '9');
    });
}

const std::string& PlainSqlName(const std::string& name, std::string_view what) {
    if (!IsPlainSqlName(name))
        throw automation::ComError(errBusinessRule, CurrentErrorSource(),
                                   std::string(what) + " is not a plain SQL name: '" + name + "'");
    return name;
}

std::string LikeLiteral(std::string_view text) {
    std::string pattern;
    pattern.reserve(text.size());
    for (char c : text) {
        // The escape character is escaped too, so "a!b" gives "a!!b" and cannot start an escape of
        // its own.
        if (c == '%' || c == '_' || c == '[' || c == ']' || c == kLikeEscape) pattern += kLikeEscape;
        pattern += c;
    }
    return pattern;
}

}  // namespace dozud
