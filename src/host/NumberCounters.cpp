#include "host/NumberCounters.h"

#include <algorithm>
#include <limits>

#include "automation/ComError.h"
#include "automation/NoCase.h"
#include "host/SqliteFile.h"

namespace host {
namespace {

// Table names reach SQL text here (the key's column is read by name), so only plain identifiers
// are taken.
bool IsPlainIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || digit(c); });
}

constexpr std::string_view kCountersSchema =
    "CREATE TABLE IF NOT EXISTS t_NumberCounter ("
    " FTableName Varchar(128) NOT NULL PRIMARY KEY,"
    " FLastNumber Int NOT NULL)";

// How long a number waits for another taker of the same counters file.
constexpr std::int32_t kCountersBusyMilliseconds = 10000;

}  // namespace

NumberCounters::NumberCounters(std::filesystem::path database, std::string_view source)
    : database_(std::move(database)), source_(source) {}

std::filesystem::path NumberCounters::CountersFileOf(const std::filesystem::path& database) {
    std::filesystem::path counters = database;
    counters.replace_filename(database.stem().string() + ".counters" + database.extension().string());
    return counters;
}

std::optional<std::int64_t> NumberCounters::LargestKey(std::string_view table) {
    SqliteFile db(database_, SqliteFile::Mode::ReadOnly, source_);
    db.SetBusyTimeout(0);  // never wait for the caller's own commit
    try {
        std::string keyColumn;
        int keyColumns = 0;
        bool exists = false;
        SqliteFile::Statement columns(db, "PRAGMA table_info(\"" + std::string(table) + "\")");
        while (columns.Step()) {
            exists = true;
            if (columns.Int64(5) > 0) {
                ++keyColumns;
                keyColumn = columns.Text(1);
            }
        }
        if (!exists)
            throw automation::ComError(
                automation::E_INVALIDARG, source_,
                "The database " + database_.string() + " has no table " + std::string(table));
        if (keyColumns != 1) return std::nullopt;
        SqliteFile::Statement largest(
            db, "SELECT MAX(\"" + keyColumn + "\") FROM \"" + std::string(table) + "\"");
        if (!largest.Step() || largest.IsNull(0)) return std::nullopt;
        return largest.Int64(0);
    } catch (const SqliteFile::Busy&) {
        return std::nullopt;
    }
}

std::int32_t NumberCounters::Next(std::string_view table, std::int32_t seed, std::int32_t increment) {
    if (!IsPlainIdentifier(table))
        throw automation::ComError(
            automation::E_INVALIDARG, source_,
            "Numbers are taken per table; '" + std::string(table) + "' is no table name");
    if (increment <= 0)
        throw automation::ComError(automation::E_INVALIDARG, source_,
                                   "The increment of the numbers of " + std::string(table) +
                                       " must be positive, not " + std::to_string(increment));
    const std::optional<std::int64_t> largestKey = LargestKey(table);

    const std::filesystem::path countersFile = CountersFileOf(database_);
    SqliteFile counters(countersFile, SqliteFile::Mode::Create, source_);
    counters.SetBusyTimeout(kCountersBusyMilliseconds);
    try {
        counters.Exec(kCountersSchema);
        SqliteFile::WriteTransaction transaction(counters);
        const std::string key = automation::LowerAscii(table);
        std::int64_t next = seed;
        {
            SqliteFile::Statement last(counters,
                                       "SELECT FLastNumber FROM t_NumberCounter WHERE FTableName = ?");
            last.Bind(1, key);
            if (last.Step()) next = std::max(next, last.Int64(0) + increment);
        }
        if (largestKey) next = std::max(next, *largestKey + increment);
        if (next > std::numeric_limits<std::int32_t>::max())
            throw automation::ComError(automation::DISP_E_OVERFLOW, source_,
                                       "The numbers of " + std::string(table) + " are used up");
        SqliteFile::Statement store(
            counters,
            "INSERT INTO t_NumberCounter (FTableName, FLastNumber) VALUES (?, ?) "
            "ON CONFLICT (FTableName) DO UPDATE SET FLastNumber = excluded.FLastNumber");
        store.Bind(1, key);
        store.Bind(2, next);
        store.Step();
        transaction.Commit();
        return static_cast<std::int32_t>(next);
    } catch (const SqliteFile::Busy&) {
        throw automation::ComError(
            automation::E_FAIL, source_,
            "The number counters " + countersFile.string() + " stayed locked by another taker");
    }
}

}  // namespace host
