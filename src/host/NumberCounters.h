#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace host {

// The number service's counters of one database: per table, the last number handed out. A
// number once handed out stays taken whatever becomes of the caller's work, and taking one never
// waits for the caller's own transaction (the caller usually holds write locks already: it is
// about to insert the row that takes the number). Each backend keeps its counters its own way
// (SqliteNumberCounters, PostgresNumberCounters). An instance serves one thread; any number of
// threads and processes may take numbers of one database at the same time.
class NumberCounters {
public:
    // The counters of the database that an ADO connection string names (SQLite when it names no
    // provider). Raises E_INVALIDARG with `source` for a connection string that names no
    // database the counters can be kept for.
    static std::unique_ptr<NumberCounters> For(std::string_view connectString, std::string_view source);

    virtual ~NumberCounters() = default;

    // The next number for the table: `seed` for the first, then the last number handed out plus
    // `increment`; never at or below the largest key that the table holds (rows the service did
    // not number). Table names compare without regard to case. The table must exist in the
    // database; `increment` must be positive. Raises E_INVALIDARG for a bad table name or
    // increment, DISP_E_OVERFLOW when the next number would not fit 32 bits (nothing is taken
    // then), E_FAIL when the counters cannot be reached.
    std::int32_t Next(std::string_view table, std::int32_t seed, std::int32_t increment);

protected:
    explicit NumberCounters(std::string_view source) : source_(source) {}

    // Takes and stores the next number of `table` (a plain identifier, as the caller spells it) by
    // the rule of Next, the table's largest key taken into account; calls UsedUp instead of
    // storing a number above the 32-bit range.
    virtual std::int64_t Take(const std::string& table, std::int64_t seed, std::int64_t increment) = 0;

    [[noreturn]] void UsedUp(std::string_view table) const;
    const std::string& Source() const { return source_; }

private:
    std::string source_;
};

}  // namespace host
