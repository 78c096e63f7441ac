/*
 * Takes numbers for a SQLite database. Take first reads the table's largest committed key from the
 * database itself, read-only and without waiting. It then opens the separate counters file and
 * makes its table if needed. In one immediate write transaction it reads the last number, raises
 * the next one to at least the seed and above the largest key, checks the 32-bit range and stores
 * it.
 */
#include "host/SqliteNumberCounters.h"

#include <algorithm>
#include <limits>

#include "automation/ComError.h"
#include "automation/NoCase.h"
#include "host/SqliteFile.h"

namespace host {
namespace {

constexpr std::string_view kCountersSchema =
    "CREATE TABLE IF NOT EXISTS t_NumberCounter ("
    " FTableName Varchar(128) NOT NULL PRIMARY KEY,"
    " FLastNumber Int NOT NULL)";

// How long a number waits for another taker of the same counters file.
constexpr std::int32_t kCountersBusyMilliseconds = 10000;

}  // namespace

SqliteNumberCounters::SqliteNumberCounters(std::filesystem::path database, std::string_view source)
    : NumberCounters(source), database_(std::move(database)) {}

// Example: /data/books.db gives /data/books.counters.db, while a file with no extension just gets
// .counters appended.
std::filesystem::path SqliteNumberCounters::CountersFileOf(const std::filesystem::path& database) {
    std::filesystem::path counters = database;
    counters.replace_filename(database.stem().string() + ".counters" + database.extension().string());
    return counters;
}

std::optional<std::int64_t> SqliteNumberCounters::LargestKey(const std::string& table) {
    SqliteFile db(database_, SqliteFile::Mode::ReadOnly, Source());
    db.SetBusyTimeout(0);  // never wait for the caller's own commit
    try {
        std::string keyColumn;
        int keyColumns = 0;
        bool exists = false;
        // table_info yields one row per column and none for a missing table. Column 5 is the
        // column's position in the primary key, 0 when it is not part of it.
        SqliteFile::Statement columns(db, "PRAGMA table_info(\"" + table + "\")");
        while (columns.Step()) {
            exists = true;
            if (columns.Int64(5) > 0) {
                ++keyColumns;
                keyColumn = columns.Text(1);
            }
        }
        if (!exists)
            throw automation::ComError(
                automation::E_INVALIDARG, Source(),
                "The database " + database_.string() + " has no table " + table);
        // A composite key or no declared key leaves nothing to compare.
        if (keyColumns != 1) return std::nullopt;
        SqliteFile::Statement largest(
            db, "SELECT MAX(\"" + keyColumn + "\") FROM \"" + table + "\"");
        if (!largest.Step() || largest.IsNull(0)) return std::nullopt;
        return largest.Int64(0);
    } catch (const SqliteFile::Busy&) {
        return std::nullopt;
    }
}

std::int64_t SqliteNumberCounters::Take(const std::string& table, std::int64_t seed, std::int64_t increment) {
    const std::optional<std::int64_t> largestKey = LargestKey(table);

    const std::filesystem::path countersFile = CountersFileOf(database_);
    SqliteFile counters(countersFile, SqliteFile::Mode::Create, Source());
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
            // Example: seed 1, increment 1, stored 7 and largest key 10 give max(1, 8) = 8, then
            // max(8, 11) = 11.
            if (last.Step()) next = std::max(next, last.Int64(0) + increment);
        }
        if (largestKey) next = std::max(next, *largestKey + increment);
        // UsedUp raises before the store, and the transaction's destructor rolls it back.
        if (next > std::numeric_limits<std::int32_t>::max()) UsedUp(table);
        SqliteFile::Statement store(
            counters,
            "INSERT INTO t_NumberCounter (FTableName, FLastNumber) VALUES (?, ?) "
            "ON CONFLICT (FTableName) DO UPDATE SET FLastNumber = excluded.FLastNumber");
        store.Bind(1, key);
        store.Bind(2, next);
        store.Step();
        transaction.Commit();
        return next;
    } catch (const SqliteFile::Busy&) {
        throw automation::ComError(
            automation::E_FAIL, Source(),
            "The number counters " + countersFile.string() + " stayed locked by another taker");
    }
}

}  // namespace host
