#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The number service's counters for one SQLite database. They are kept in a database file of
// their own beside it (CountersFileOf), never in the database itself: the caller that asks for a
// number usually holds the write lock of the database already (it is about to insert the row that
// takes the number), so a counter kept there could only be written after the caller ends, and the
// caller waits for the number. Each Next is one short transaction on the counters file, committed
// before it answers: a number once handed out stays taken whatever becomes of the caller's work.
// Any thread and any process may take numbers at the same time.
class NumberCounters {
public:
    NumberCounters(std::filesystem::path database, std::string_view source);

    // "<folder>/<stem>.counters<extension>" beside the database file.
    static std::filesystem::path CountersFileOf(const std::filesystem::path& database);

    // The next number for the table: `seed` for the first, then the last number handed out plus
    // `increment`; never at or below the largest key that the table holds (rows the service did
    // not number). The table must exist in the database; `increment` must be positive. Raises
    // E_INVALIDARG for a bad table name or increment, DISP_E_OVERFLOW when the next number would
    // not fit 32 bits.
    std::int32_t Next(std::string_view table, std::int32_t seed, std::int32_t increment);

private:
    // The largest value of the table's single-column integer key, as committed so far; nothing
    // when the table is empty, has no such key, or the database is busy committing right now.
    std::optional<std::int64_t> LargestKey(std::string_view table);

    std::filesystem::path database_;
    std::string source_;
};

}  // namespace host
