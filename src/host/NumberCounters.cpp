/*
 * Picks the number counter store for a connection string and checks the table name and increment
 * before any number is taken. A PostgreSQL provider gets PostgresNumberCounters; anything else
 * gets SqliteNumberCounters at the path that SqliteDatabasePath derives. Next validates its input
 * and hands the work to Take. UsedUp raises the overflow error for a table whose numbers have run
 * out.
 */
#include "host/NumberCounters.h"

#include <algorithm>

#include "ado/ConnectionString.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"
#include "host/PostgresNumberCounters.h"
#include "host/SqliteNumberCounters.h"
#include "host/SqlitePath.h"

namespace host {
namespace {

// Table names reach SQL text (the key's column is read by name), so only plain identifiers are
// taken.
bool IsPlainIdentifier(std::string_view name) {
    // For example, "T_Log" passes, "1abc" fails on its first character and "a-b" fails on '-'.
    // Names longer than 128 characters are refused.
    if (name.empty() || name.size() > 128) return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || digit(c); });
}

}  // namespace

std::unique_ptr<NumberCounters> NumberCounters::For(std::string_view connectString, std::string_view source) {
    const auto parsed = [&] {
        try {
            return ado::ConnectionString::Parse(connectString);
        } catch (const automation::ComError& e) {
            // A parse error is re-raised as E_INVALIDARG under the caller's source and keeps its
            // description.
            throw automation::ComError(automation::E_INVALIDARG, std::string(source), e.Description());
        }
    }();
    // The provider is compared without regard to case. Any other provider, or none, selects
    // SQLite.
    if (automation::EqualsNoCase(parsed.Value("Provider"), "PostgreSQL"))
        return std::make_unique<PostgresNumberCounters>(parsed, source);
    return std::make_unique<SqliteNumberCounters>(SqliteDatabasePath(connectString, source), source);
}

std::int32_t NumberCounters::Next(std::string_view table, std::int32_t seed, std::int32_t increment) {
    if (!IsPlainIdentifier(table))
        throw automation::ComError(automation::E_INVALIDARG, source_,
                                   "Numbers are taken per table; '" + std::string(table) + "' is no table name");
    // A zero or negative increment is refused before Take is reached. The seed is passed on
    // unchecked.
    if (increment <= 0)
        throw automation::ComError(automation::E_INVALIDARG, source_,
                                   "The increment of the numbers of " + std::string(table) +
                                       " must be positive, not " + std::to_string(increment));
    return static_cast<std::int32_t>(Take(std::string(table), seed, increment));
}

void NumberCounters::UsedUp(std::string_view table) const {
    // UsedUp never returns normally; every call raises DISP_E_OVERFLOW naming the table.
    throw automation::ComError(automation::DISP_E_OVERFLOW, source_,
                               "The numbers of " + std::string(table) + " are used up");
}

}  // namespace host
