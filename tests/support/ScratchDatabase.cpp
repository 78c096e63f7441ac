/*
 * Builds a fresh database per test on the backend chosen: a SQLite file in the temp directory, or
 * a database of its own on the configured PostgreSQL server. Native, Rows and Scalar reach it
 * directly through libpq or sqlite3, while Open, Run and Value go through the ado layer. Declare
 * first runs the text through NativeDdl, which rewrites each CREATE TABLE so that T-SQL type names
 * become the backend's column types. The constructor creates the database and the destructor
 * clears the pooled sessions for its connection string before dropping the database or deleting
 * the files.
 */
#include "ScratchDatabase.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>

#include "ado/ConnectionString.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "ado/SessionPool.h"
#include "ado/tsql/PostgresRenderer.h"
#include "ado/tsql/SqliteRenderer.h"
#include "ado/tsql/SqlType.h"

namespace testsupport {
namespace {

using PgConnection = std::unique_ptr<PGconn, void (*)(PGconn*)>;
using PgResult = std::unique_ptr<PGresult, void (*)(PGresult*)>;

// A libpq connection to `database` on the configured server.
PgConnection ConnectTo(const std::string& database) {
    const auto cs = ado::ConnectionString::Parse(PostgresServer());
    const std::string host = cs.Value("host", "127.0.0.1"), port = cs.Value("port", "5432"),
                      user = cs.Value("user id"), password = cs.Value("password");
    const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    // An empty password goes to libpq as null, so no password key is set.
    const char* values[] = {host.c_str(), port.c_str(), database.c_str(), user.c_str(),
                            password.empty() ? nullptr : password.c_str(), nullptr};
    // With expand_dbname 0, `database` is taken as a plain database name.
    PgConnection c(PQconnectdbParams(keys, values, 0), PQfinish);
    // EXPECT rather than ASSERT: the test goes on, and later calls on the failed connection report
    // their own errors.
    EXPECT_EQ(PQstatus(c.get()), CONNECTION_OK) << PQerrorMessage(c.get());
    // Discards server notices, such as those from DROP DATABASE IF EXISTS, instead of printing
    // them.
    PQsetNoticeProcessor(
        c.get(), [](void*, const char*) {}, nullptr);
    return c;
}

PgResult PgExec(PGconn* c, std::string_view sql) {
    PgResult r(PQexec(c, std::string(sql).c_str()), PQclear);
    const auto status = PQresultStatus(r.get());
    // Both statuses count as success: commands return COMMAND_OK, queries TUPLES_OK.
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        << PQresultErrorMessage(r.get()) << " in " << sql;
    return r;
}

void ServerAdmin(const std::string& sql) {
    const auto cs = ado::ConnectionString::Parse(PostgresServer());
    // Runs on the server string's own database ("postgres" by default), since PostgreSQL cannot
    // drop the database a session is connected to.
    PgExec(ConnectTo(cs.Value("database", "postgres")).get(), sql);
}

using SqliteHandle = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

SqliteHandle OpenFile(const std::string& path) {
    sqlite3* raw = nullptr;
    // Creates the file when it does not exist yet.
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteHandle db(raw, sqlite3_close);
    EXPECT_EQ(rc, SQLITE_OK) << path;
    // Waits up to 5000 ms on a lock held by another connection, such as the ado layer's, instead
    // of failing at once.
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

}  // namespace

const char* const kNoServerMessage =
    "PostgreSQL tests skipped: CARDITEM_TEST_PG is not set. Start a server with\n"
    "    eval \"$(bash scripts/start-postgres.sh)\"\n"
    "and run the tests again.";

std::string PostgresServer() {
    const char* text = std::getenv("CARDITEM_TEST_PG");
    return text ? text : "";
}

Backend ActiveBackend() {
    return PostgresServer().empty() ? Backend::SQLite : Backend::PostgreSQL;
}

bool MissingServerFails() {
    const char* ci = std::getenv("CI");
    // Only the exact value "true" counts.
    return ci && std::string_view(ci) == "true";
}

std::string NativeDdl(std::string_view sql, Backend backend) {
    // The lazy body stops at the first ")" that is followed by ";" or the end, so parentheses
    // inside column types stay in the body.
    static const std::regex kTable(R"(CREATE TABLE\s+(\w+)\s*\(([\s\S]*?)\)\s*(;|$))", std::regex::icase);
    // name, T-SQL type (with its arguments and IDENTITY), the rest (NULL, DEFAULT, PRIMARY KEY).
    static const std::regex kColumn(
        R"(^\s*(\w+)\s+(\w+(?:\s*\([^)]*\))?(?:\s+identity(?:\s*\(\s*\d+\s*,\s*\d+\s*\))?)?)([\s\S]*)$)",
        std::regex::icase);
    static const std::regex kAutoincrement(R"(\bAUTOINCREMENT\b)", std::regex::icase);
    static const std::regex kConstraint(R"(^\s*(PRIMARY|UNIQUE|CONSTRAINT|FOREIGN|CHECK)\b)", std::regex::icase);
    const std::string text(sql);
    std::string out;
    // Marks the end of the last match, so text between and after the tables is copied unchanged.
    auto rest = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), kTable), end; it != end; ++it) {
        out.append(rest, (*it)[0].first);
        rest = (*it)[0].second;
        const std::string table = (*it)[1];
        const std::string body = (*it)[2];
        // The column definitions: split at the commas outside parentheses.
        std::vector<std::string> items{""};
        int depth = 0;
        for (char c : body) {
            if (c == '(') ++depth;
            if (c == ')') --depth;
            if (c == ',' && depth == 0)
                items.emplace_back();
            else
                items.back() += c;
        }
        // PostgreSQL folds unquoted names to lower case, so the comments keep the declared
        // spelling.
        std::string columns, comments = "COMMENT ON TABLE " + table + " IS '" + table + "';\n";
        for (const std::string& item : items) {
            std::smatch m;
            if (!columns.empty()) columns += ",";
            // Table constraints and items that are no column definition pass through unchanged.
            if (std::regex_search(item, kConstraint) || !std::regex_match(item, m, kColumn)) {
                columns += item;
                continue;
            }
            std::string declared = m[2], constraints = m[3];
            if (backend == Backend::SQLite) {
                // SQLite takes the declarations as they stand but for "(max)".
                const auto type = tsql::SqlType::Parse(declared);
                // A length below zero marks "(max)", which is given SQLite's column type for it;
                // other columns stay as written.
                columns += type && type->length < 0
                               ? " " + std::string(m[1]) + " " + tsql::SqliteColumnType(*type) + constraints
                               : item;
                continue;
            }
            // SQLite's rowid alias: an identity key.
            if (std::regex_search(constraints, kAutoincrement)) {
                declared += " identity";
                constraints = std::regex_replace(constraints, kAutoincrement, "");
            }
            const auto type = tsql::SqlType::Parse(declared);
            if (!type) {
                // Fails the test but keeps the item, so the statement still runs.
                ADD_FAILURE() << "no T-SQL type: " << declared << " in " << table;
                columns += item;
                continue;
            }
            columns += " " + std::string(m[1]) + " " + tsql::PostgresColumnType(*type) + constraints;
            // Only columns with a T-SQL type get a column comment.
            comments += "COMMENT ON COLUMN " + table + "." + std::string(m[1]) + " IS '" + std::string(m[1]) + "';\n";
        }
        // Each table ends with ";\n", and on PostgreSQL its comments follow it.
        out += "CREATE TABLE " + table + " (" + columns + ");\n";
        if (backend == Backend::PostgreSQL) out += comments;
    }
    out.append(rest, text.cend());
    return out;
}

ScratchDatabase::ScratchDatabase(Backend backend, std::string provider)
    : backend_(backend), provider_(std::move(provider)) {
    // Atomic, so fixtures made on different threads get distinct ids; the process id keeps
    // parallel test processes apart.
    static std::atomic<int> counter{0};
    id_ = std::to_string(::getpid()) + "-" + std::to_string(counter++);
    if (IsPostgres()) {
        if (PostgresServer().empty()) {
            ADD_FAILURE() << kNoServerMessage;
            // database_ stays empty, so the destructor drops nothing.
            return;
        }
        database_ = "carditem_test_" + id_;
        // "carditem_test_12345-3" becomes "carditem_test_12345_3": a hyphen is not allowed in an
        // unquoted PostgreSQL name.
        database_[database_.find('-')] = '_';
        // Removes a database left by an earlier run with the same process id.
        ServerAdmin("DROP DATABASE IF EXISTS " + database_);
        // Only template0 lets a new database choose its own encoding regardless of template1.
        ServerAdmin("CREATE DATABASE " + database_ + " TEMPLATE template0 ENCODING 'UTF8'");
        // The provider installs what T-SQL needs (collation, domains, functions) on its first
        // session; declarations use them.
        Open()->Close();
    } else {
        path_ = (std::filesystem::temp_directory_path() / ("carditem-test-" + id_ + ".db")).string();
        // Removes files an earlier run with the same id left behind, WAL, shared-memory and
        // journal files included.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path_ + suffix);
    }
}

ScratchDatabase::~ScratchDatabase() {
    // Done first, so no pooled session holds the database or file open; FORCE also ends any other
    // session on it.
    ado::SessionPool::Instance().Clear(ado::ConnectionString::Parse(ConnectString()));
    if (IsPostgres()) {
        if (!database_.empty()) ServerAdmin("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    } else {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path_ + suffix);
    }
}

std::string ScratchDatabase::ConnectString() const {
    if (IsPostgres())
        return "Provider=" + (provider_.empty() ? std::string("PostgreSQL") : provider_) + ";" + PostgresServer() +
               ";Database=" + database_;
    return "Provider=" + (provider_.empty() ? std::string("SQLite") : provider_) + ";Data Source=" + path_;
}

void ScratchDatabase::Native(std::string_view sql) const {
    if (IsPostgres()) {
        // Uses a new libpq connection per call, closed on return.
        PgExec(ConnectTo(database_).get(), sql);
        return;
    }
    const SqliteHandle db = OpenFile(path_);
    char* message = nullptr;
    // sqlite3_exec runs every statement of the text in turn.
    const int rc = sqlite3_exec(db.get(), std::string(sql).c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << " in " << sql;
    sqlite3_free(message);
}

void ScratchDatabase::Declare(std::string_view sql) const {
    Native(NativeDdl(sql, backend_));
}

std::vector<std::vector<std::string>> ScratchDatabase::Rows(std::string_view sql) const {
    std::vector<std::vector<std::string>> rows;
    if (IsPostgres()) {
        const PgConnection c = ConnectTo(database_);
        const PgResult r = PgExec(c.get(), sql);
        for (int row = 0; row < PQntuples(r.get()); ++row) {
            auto& cells = rows.emplace_back();
            for (int col = 0; col < PQnfields(r.get()); ++col)
                cells.push_back(PQgetisnull(r.get(), row, col) ? "NULL" : PQgetvalue(r.get(), row, col));
        }
        return rows;
    }
    const SqliteHandle db = OpenFile(path_);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), std::string(sql).c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db.get());
        return rows;
    }
    // Finalizes the statement on every return after a successful prepare.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    while (sqlite3_step(raw) == SQLITE_ROW) {
        auto& cells = rows.emplace_back();
        for (int col = 0; col < sqlite3_column_count(raw); ++col) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, col));
            // sqlite3_column_text gives null for a NULL value, which becomes "NULL".
            cells.push_back(text ? text : "NULL");
        }
    }
    return rows;
}

std::string ScratchDatabase::Scalar(std::string_view sql) const {
    const auto rows = Rows(sql);
    // Fails the test and returns "" when the query gave no row or no column.
    if (rows.empty() || rows.front().empty()) {
        ADD_FAILURE() << "no value from " << sql;
        return {};
    }
    return rows.front().front();
}

automation::Ref<ado::Connection> ScratchDatabase::Open() const {
    auto cn = ado::Connection::New();
    cn->Open(ConnectString());
    return cn;
}

void ScratchDatabase::Run(std::string_view tsql) const {
    Open()->Execute(tsql);
}

automation::Variant ScratchDatabase::Value(std::string_view tsql) const {
    auto rs = Open()->Execute(tsql);
    // Reads field 0 by position, as an int32 index.
    return rs->Fields()->Item(automation::Variant(std::int32_t{0}))->Value();
}

}  // namespace testsupport
