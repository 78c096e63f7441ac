#pragma once
#include <filesystem>
#include <optional>

#include "host/NumberCounters.h"

namespace host {

// The number counters of a SQLite database, kept in a database file of their own beside it
// (CountersFileOf), never in the database itself: a counter kept there could only be written
// after the caller's write transaction ends, and the caller waits for the number. Each number is
// one short transaction on the counters file, committed before it is answered.
class SqliteNumberCounters final : public NumberCounters {
public:
    SqliteNumberCounters(std::filesystem::path database, std::string_view source);

    // "<folder>/<stem>.counters<extension>" beside the database file.
    static std::filesystem::path CountersFileOf(const std::filesystem::path& database);

private:
    std::int64_t Take(const std::string& table, std::int64_t seed, std::int64_t increment) override;

    // The largest value of the table's single-column integer key, as committed so far; nothing
    // when the table is empty, has no such key, or the database is busy committing right now.
    std::optional<std::int64_t> LargestKey(const std::string& table);

    std::filesystem::path database_;
};

}  // namespace host
