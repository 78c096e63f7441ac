#pragma once
#include "ado/ConnectionString.h"
#include "host/NumberCounters.h"

namespace host {

// The number counters of a PostgreSQL database, kept in its table t_NumberCounter (made on first
// use), so that every middle-tier host of the database shares them. Each number is one short
// transaction of a pooled session of its own, outside the caller's: the caller's uncommitted rows
// neither block it nor count, and the counter's row lock makes concurrent takers of one table
// queue for a moment instead of handing out a number twice.
class PostgresNumberCounters final : public NumberCounters {
public:
    PostgresNumberCounters(ado::ConnectionString connectString, std::string_view source);

private:
    std::int64_t Take(const std::string& table, std::int64_t seed, std::int64_t increment) override;

    ado::ConnectionString connectString_;
};

}  // namespace host
