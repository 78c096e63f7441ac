/*
 * Takes numbers for the PostgreSQL number service on a pooled session. Take lower-cases the table
 * name, then reads outside any transaction whether the table exists and what its largest key is.
 * In one short transaction it creates t_numbercounter if it is missing and moves the counter with
 * a single upsert, committing only when the result fits 32 bits. Provider failures become E_FAIL,
 * and any error rolls the transaction back so that nothing is taken.
 */
#include "host/PostgresNumberCounters.h"

#include <libpq-fe.h>

#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "ado/SessionPool.h"
#include "ado/postgres/PostgresError.h"
#include "ado/postgres/PostgresScript.h"
#include "ado/postgres/PostgresSession.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"

namespace host {
namespace {

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

// A statement with text parameters; a failure throws the provider's error.
Result Run(PGconn* connection, const char* sql, const std::vector<std::optional<std::string>>& values = {}) {
    // A disengaged value becomes a null pointer, which libpq sends as SQL NULL. The texts point
    // into `values`, which outlives the call.
    std::vector<const char*> texts;
    for (const auto& v : values) texts.push_back(v ? v->c_str() : nullptr);
    Result result(PQexecParams(connection, sql, static_cast<int>(texts.size()), nullptr, texts.data(), nullptr,
                               nullptr, 0),
                  PQclear);
    const auto status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw ado::postgres::PostgresFailure(result.get(), connection);
    return result;
}

constexpr const char* kCreateCounters =
    "CREATE TABLE IF NOT EXISTS t_numbercounter ("
    " ftablename varchar(128) NOT NULL PRIMARY KEY,"
    " flastnumber bigint NOT NULL)";

// Whether the table exists in the session's schema; the largest value of its single-column
// numeric primary key, when it has one and holds rows.
struct TableKey {
    bool exists = false;
    std::optional<std::int64_t> largest;
};

TableKey LargestKey(PGconn* connection, const std::string& table) {
    TableKey key;
    // Always one row. Its first column is true when the name resolves to a relation. Its second is
    // the name of a one-column primary key of a numeric type, or NULL when there is none.
    // quote_ident makes to_regclass treat the lower-cased name as a single identifier.
    const Result column = Run(connection,
                              "SELECT c.oid IS NOT NULL,"
                              " (SELECT a.attname FROM pg_index i"
                              "  JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]"
                              "  JOIN pg_type t ON t.oid = a.atttypid"
                              "  WHERE i.indrelid = c.oid AND i.indisprimary AND i.indnatts = 1"
                              "  AND t.typcategory = 'N')"
                              " FROM (SELECT to_regclass(quote_ident($1)) AS oid) c",
                              {table});
    // libpq answers booleans as the text 't' or 'f'.
    key.exists = PQgetvalue(column.get(), 0, 0)[0] == 't';
    if (!key.exists || PQgetisnull(column.get(), 0, 1)) return key;
    // Both names are escaped before they are spliced into the statement, since identifiers cannot
    // be bound as parameters.
    const std::unique_ptr<char, void (*)(void*)> quotedColumn(
        PQescapeIdentifier(connection, PQgetvalue(column.get(), 0, 1), std::strlen(PQgetvalue(column.get(), 0, 1))),
        PQfreemem);
    const std::unique_ptr<char, void (*)(void*)> quotedTable(
        PQescapeIdentifier(connection, table.c_str(), table.size()), PQfreemem);
    const std::string sql =
        "SELECT MAX(" + std::string(quotedColumn.get()) + ")::bigint FROM " + std::string(quotedTable.get());
    const Result largest = Run(connection, sql.c_str());
    // MAX over an empty table is NULL, which leaves `largest` empty.
    if (!PQgetisnull(largest.get(), 0, 0)) key.largest = std::stoll(PQgetvalue(largest.get(), 0, 0));
    return key;
}

// Moves the table's counter on in one statement: the first number is the seed, later ones the
// last plus the increment; neither at or below the largest key. Answers the stored number.
std::int64_t MoveCounter(PGconn* connection, const std::string& table, std::int64_t seed, std::int64_t increment,
                         std::optional<std::int64_t> largestKey) {
    // The key bound is the largest key plus the increment, passed as NULL when there is none.
    // GREATEST ignores NULL arguments.
    const std::optional<std::string> afterKey =
        largestKey ? std::optional<std::string>(std::to_string(*largestKey + increment)) : std::nullopt;
    // Example with seed 1, increment 1 and largest key 41: a first take inserts GREATEST(1, 42) =
    // 42. The next take, with no new rows, stores GREATEST(42 + 1, 1, 42) = 43.
    const Result stored = Run(connection,
                              "INSERT INTO t_numbercounter (ftablename, flastnumber)"
                              " VALUES ($1, GREATEST($2::bigint, $4::bigint))"
                              " ON CONFLICT (ftablename) DO UPDATE SET flastnumber ="
                              " GREATEST(t_numbercounter.flastnumber + $3::bigint, $2::bigint, $4::bigint)"
                              " RETURNING flastnumber",
                              {table, std::to_string(seed), std::to_string(increment), afterKey});
    return std::stoll(PQgetvalue(stored.get(), 0, 0));
}

}  // namespace

PostgresNumberCounters::PostgresNumberCounters(ado::ConnectionString connectString, std::string_view source)
    : NumberCounters(source), connectString_(std::move(connectString)) {}

std::int64_t PostgresNumberCounters::Take(const std::string& table, std::int64_t seed, std::int64_t increment) {
    const std::string key = automation::LowerAscii(table);
    try {
        const ado::SessionRef pooled = ado::SessionPool::Instance().Acquire(connectString_);
        // The pooled session must be a PostgreSQL one, because the counters work on its raw libpq
        // handle.
        auto* session = dynamic_cast<ado::postgres::PostgresSession*>(pooled.get());
        if (!session)
            throw automation::ComError(automation::E_INVALIDARG, Source(),
                                       "The connection string names no PostgreSQL database");
        PGconn* connection = session->Handle();
        // Read before Begin, so the table check and its largest key stay outside the counter's
        // transaction.
        const TableKey tableKey = LargestKey(connection, key);
        if (!tableKey.exists)
            throw automation::ComError(automation::E_INVALIDARG, Source(),
                                       "The database " + ado::postgres::Describe(connectString_) +
                                           " has no table " + table);
        session->Begin();
        try {
            // The advisory lock is taken only on first use. The CREATE still says IF NOT EXISTS
            // because another first taker may have made the table while this one waited for the
            // lock.
            if (PQgetvalue(Run(connection, "SELECT to_regclass('t_numbercounter') IS NULL").get(), 0, 0)[0] == 't') {
                // Made once per database; the lock keeps two first takers from making it together.
                Run(connection, "SELECT pg_advisory_xact_lock(hashtext('t_numbercounter'))");
                Run(connection, kCreateCounters);
                session->SchemaChanged();
            }
            const std::int64_t next = MoveCounter(connection, key, seed, increment, tableKey.largest);
            // UsedUp raises, so the catch below rolls back the upsert and the counter keeps its
            // old value.
            if (next > std::numeric_limits<std::int32_t>::max()) UsedUp(table);
            session->Commit();
            return next;
        } catch (...) {
            session->Rollback();
            throw;
        }
    } catch (const ado::ProviderError& e) {
        // Provider errors from the pool, the session or the statements become E_FAIL, naming the
        // table as the caller spelled it.
        throw automation::ComError(automation::E_FAIL, Source(), "Cannot take a number of " + table + ": " + e.what());
    }
}

}  // namespace host
