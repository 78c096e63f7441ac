/*
 * Runs translated T-SQL steps on one SQLite connection. The constructor opens the database in WAL
 * mode with foreign keys on and registers the T-SQL functions. Prepare keeps up to 256 compiled
 * statements by text, and RunSql, RunCondition and ReadRows bind, step and then reset them through
 * ResetOnExit. Result columns with no known type are typed afterwards from their values by
 * Derived. Transactions use BEGIN IMMEDIATE, COMMIT and ROLLBACK and tell the catalogue about
 * commits, rollbacks and schema changes; the command time-out becomes SQLite's busy timeout.
 */
#include "ado/sqlite/SqliteSession.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <mutex>

#include "ado/FieldTypes.h"
#include "ado/StoredProcedures.h"
#include "ado/sqlite/SqliteError.h"
#include "ado/sqlite/SqliteValues.h"
#include "ado/sqlite/TableRebuild.h"
#include "ado/sqlite/TsqlFunctions.h"
#include "automation/ComError.h"

namespace ado::sqlite {

using automation::Variant;

namespace {

// Once the cache holds this many statements, Prepare drops one before adding a new one.
constexpr std::size_t kMaxCachedStatements = 256;

// Resets a statement and drops its bindings when a step is done with it, so that a cached
// statement holds no read transaction open and no caller's memory.
struct ResetOnExit {
    // Callers declare this right after Prepare, so the reset runs on every exit, including a throw
    // from binding or stepping.
    sqlite3_stmt* statement;
    ~ResetOnExit() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

// The type of a column that has no declared type, from the values it holds.
ColumnInfo Derived(const std::string& name, std::vector<Variant>& values, std::size_t column,
                   std::size_t width) {
    // values is row-major, so this column's values sit at column, column + width, and so on. The
    // first pass picks a type: any blob makes the column binary, otherwise any text makes it
    // varchar, otherwise any real makes it double, and otherwise it is integer, narrow unless a
    // value falls outside the int range. A column of only nulls becomes a narrow integer column.
    bool text = false, real = false, blob = false, wide = false;
    std::int32_t longest = 0;
    for (std::size_t i = column; i < values.size(); i += width) {
        const Variant& v = values[i];
        if (v.IsString()) {
            text = true;
            longest = std::max(longest, static_cast<std::int32_t>(v.Get<std::string>().size()));
        } else if (v.Holds<double>()) {
            real = true;
        } else if (v.Holds<automation::ByteArray>()) {
            blob = true;
        } else if (v.Holds<std::int64_t>()) {
            const std::int64_t n = v.Get<std::int64_t>();
            if (n < INT_MIN || n > INT_MAX) wide = true;
        }
    }
    ColumnInfo info = blob   ? BinaryColumn(name)
                      : text ? TextColumn(name, 0)
                      : real ? DoubleColumn(name)
                             : IntegerColumn(name, !wide);
    // The second pass rewrites each non-null value to the chosen type. For example, a column
    // holding 3 and 'abc' becomes varchar, 3 becomes "3", and DefinedSize is 3.
    for (std::size_t i = column; i < values.size(); i += width) {
        Variant& v = values[i];
        if (v.IsNull()) continue;
        if (info.Type == adVarChar && !v.IsString()) {
            v = Variant(v.ToString());
            longest = std::max(longest, static_cast<std::int32_t>(v.Get<std::string>().size()));
        } else if (info.Type == adDouble) {
            v = Variant(v.ToDouble());
        } else if (info.Type == adInteger) {
            v = Variant(static_cast<std::int32_t>(v.Get<std::int64_t>()));
        }
    }
    // The minimum of 1 gives a column of only empty strings a usable size.
    if (info.Type == adVarChar) info.DefinedSize = std::max(longest, 1);
    return info;
}

std::string DbmsVersion() {
    const int n = sqlite3_libversion_number();
    char text[16];
    // The library number is major * 1000000 + minor * 1000 + patch, so 3045001 is written as
    // "03.45.0001".
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", n / 1000000, n / 1000 % 1000, n % 1000);
    return text;
}

// The scalar function groups that SQLite (with the T-SQL functions) offers, as the ODBC bit masks
// that "Numeric Functions", "String Functions", "System Functions" and "Time/Date Functions"
// report. Each bit is set when a function that does that work exists on the connection.
struct FunctionProbe {
    // group is the index into the four masks that FunctionMasks fills.
    int group;  // 0 numeric, 1 string, 2 system, 3 time/date
    std::int32_t bit;
    const char* call;
};

constexpr FunctionProbe kProbes[] = {
    {0, 0x1, "abs(1)"},
    {0, 0x2, "acos(1)"},
    {0, 0x4, "asin(1)"},
    {0, 0x8, "atan(1)"},
    {0, 0x10, "atan2(1,1)"},
    {0, 0x20, "ceiling(1)"},
    {0, 0x40, "cos(1)"},
    {0, 0x80, "cot(1)"},
    {0, 0x100, "exp(1)"},
    {0, 0x200, "floor(1)"},
    {0, 0x400, "ln(1)"},
    {0, 0x800, "mod(1,1)"},
    {0, 0x1000, "sign(1)"},
    {0, 0x2000, "sin(1)"},
    {0, 0x4000, "sqrt(1)"},
    {0, 0x8000, "tan(1)"},
    {0, 0x10000, "pi()"},
    {0, 0x20000, "random()"},
    {0, 0x40000, "degrees(1)"},
    {0, 0x80000, "log10(1)"},
    {0, 0x100000, "power(1,1)"},
    {0, 0x200000, "radians(1)"},
    {0, 0x400000, "round(1,1)"},
    {0, 0x800000, "trunc(1)"},
    {1, 0x1, "'a'||'b'"},
    {1, 0x4, "left('a',1)"},
    {1, 0x8, "ltrim('a')"},
    {1, 0x10, "length('a')"},
    {1, 0x20, "instr('a','a')"},
    {1, 0x40, "lower('a')"},
    {1, 0x80, "replicate('a',1)"},
    {1, 0x100, "replace('a','a','b')"},
    {1, 0x200, "right('a',1)"},
    {1, 0x400, "rtrim('a')"},
    {1, 0x800, "substr('a',1,1)"},
    {1, 0x1000, "upper('a')"},
    {1, 0x2000, "unicode('a')"},
    {1, 0x4000, "char(65)"},
    {1, 0x20000, "soundex('a')"},
    {1, 0x40000, "space(1)"},
    {2, 0x4, "ifnull(1,1)"},
    {3, 0x1, "datetime('now')"},
    {3, 0x2, "date('now')"},
    {3, 0x4, "strftime('%d','now')"},
    {3, 0x8, "strftime('%w','now')"},
    {3, 0x10, "strftime('%j','now')"},
    {3, 0x20, "strftime('%m','now')"},
    {3, 0x80, "strftime('%W','now')"},
    {3, 0x100, "strftime('%Y','now')"},
    {3, 0x200, "time('now')"},
    {3, 0x400, "strftime('%H','now')"},
    {3, 0x800, "strftime('%M','now')"},
    {3, 0x1000, "strftime('%S','now')"},
    {3, 0x2000, "dateadd('d',1,'2000-01-01')"},
    {3, 0x4000, "datediff('d','2000-01-01','2000-01-02')"},
};

std::array<std::int32_t, 4> FunctionMasks(sqlite3* db) {
    std::array<std::int32_t, 4> masks{};
    for (const FunctionProbe& probe : kProbes) {
        const std::string sql = std::string("SELECT ") + probe.call;
        sqlite3_stmt* statement = nullptr;
        // A function counts as present when "SELECT call" prepares; the probe is never stepped, so
        // nothing is executed. sqlite3_finalize accepts the null handle that a failed prepare
        // leaves.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
            masks[static_cast<std::size_t>(probe.group)] |= probe.bit;
        sqlite3_finalize(statement);
    }
    return masks;
}

}  // namespace

std::unique_ptr<sqlite3, SqliteSession::DbDeleter> SqliteSession::OpenDatabase(const std::string& path) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        path.c_str(), &raw,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    // The handle is wrapped before rc is checked because SQLite can return a handle even when
    // opening fails; DbDeleter then closes it once the message has been read from it. NOMUTEX
    // leaves the connection unserialized, and URI lets a "file:" name be read as SQLite reads
    // URIs.
    std::unique_ptr<sqlite3, DbDeleter> db(raw);
    if (rc != SQLITE_OK) throw SqliteFailure(raw, rc, "opening '" + path + "'");
    // With extended codes on, every failure on this connection carries an extended code, which
    // SqliteFailure keeps as the native error.
    sqlite3_extended_result_codes(raw, 1);
    return db;
}

namespace {

// The key under which sessions of one database share its schema: the file's full name, or the
// connection itself for a database in memory.
std::shared_ptr<SharedSchema> SchemaOf(sqlite3* db) {
    // An in-memory or temporary database has an empty file name, so it gets a schema of its own
    // that no other session shares.
    const char* file = sqlite3_db_filename(db, "main");
    if (file && *file) return SharedSchema::For(file);
    return std::make_shared<SharedSchema>();
}

}  // namespace

SqliteSession::SqliteSession(const std::string& path, int busyTimeoutMs)
    : db_(OpenDatabase(path)), catalog_(db_.get(), SchemaOf(db_.get())), defaultBusyMs_(busyTimeoutMs) {
    SetCommandTimeout(0);
    Exec(db_.get(), "PRAGMA journal_mode=WAL");
    Exec(db_.get(), "PRAGMA synchronous=NORMAL");
    // SQLite leaves foreign keys off on each new connection, so every session turns them on
    // itself.
    Exec(db_.get(), "PRAGMA foreign_keys=ON");
    RegisterTsqlFunctions(db_.get());
}

SqliteSession::~SqliteSession() = default;

std::string_view SqliteSession::ErrorSource() const {
    return kErrorSource;
}

sqlite3_stmt* SqliteSession::Prepare(const std::string& text) {
    // A cached statement is returned as it is and stays owned by the cache, so callers must not
    // finalize it.
    if (auto it = statements_.find(text); it != statements_.end()) return it->second.get();
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db_.get(), text.c_str(), static_cast<int>(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    StatementPtr statement(raw);
    if (rc != SQLITE_OK) throw SqliteFailure(db_.get(), sqlite3_extended_errcode(db_.get()));
    // Preparing succeeds with no statement when the text holds only blanks or comments, which is
    // reported as SQL state 42000.
    if (!raw) {
        throw ProviderError(ErrorInfo{automation::E_FAIL, std::string(kErrorSource),
                                      "The translated statement is empty: '" + text + "'", 0, "42000"});
    }
    if (statements_.size() >= kMaxCachedStatements) statements_.erase(statements_.begin());  // any one goes
    return statements_.emplace(text, std::move(statement)).first->second.get();
}

void SqliteSession::RunSql(const tsql::SqlStep& step, std::span<const Variant> values, BatchResult& out) {
    sqlite3_stmt* statement = Prepare(step.text);
    ResetOnExit reset{statement};
    const int slots = sqlite3_bind_parameter_count(statement);
    // Only as many values as the statement has slots are bound. Extra values are ignored, and
    // slots without a value stay unbound, because ResetOnExit cleared the bindings of the
    // statement's last use.
    for (int i = 0; i < slots && static_cast<std::size_t>(i) < values.size(); ++i)
        BindValue(statement, i + 1, values[static_cast<std::size_t>(i)], kErrorSource);
    if (step.returnsRows || sqlite3_column_count(statement) > 0) {
        out.Results.push_back(ReadRows(statement, step));
        return;
    }
    int rc;
    // Any rows that a statement which is not expected to return rows yields are stepped past and
    // discarded.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw SqliteFailure(db_.get(), rc);
    if (!sqlite3_stmt_readonly(statement) && !step.changesSchema) {
        // Counts are added across the steps of a batch, and a negative count turns into 0 before
        // the first addition: with a count of -1, a step changing 3 rows gives 3, and a later step
        // changing 2 gives 5. Read-only and schema statements do not count, since
        // sqlite3_changes64 would still report an earlier write.
        out.RecordsAffected = std::max<std::int64_t>(out.RecordsAffected, 0) + sqlite3_changes64(db_.get());
    }
    if (step.changesSchema) catalog_.SchemaChanged(InTransaction());
}

std::shared_ptr<const ResultSet> SqliteSession::ReadRows(sqlite3_stmt* statement, const tsql::SqlStep& step) {
    auto result = std::make_shared<ResultSet>();
    const int width = sqlite3_column_count(statement);
    // The translator's column names and types are used only when they match the statement's width
    // one to one. Otherwise the columns take SQLite's own names and declared types.
    const bool named = step.columns.size() == static_cast<std::size_t>(width);
    std::vector<bool> declared(static_cast<std::size_t>(width), true);
    result->Columns.reserve(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i) {
        std::string name =
            named ? step.columns[static_cast<std::size_t>(i)].name : sqlite3_column_name(statement, i);
        std::optional<tsql::SqlType> type =
            named ? step.columns[static_cast<std::size_t>(i)].type : std::nullopt;
        if (!type) type = DeclaredType(sqlite3_column_decltype(statement, i));
        if (type) {
            result->Columns.push_back(ColumnOf(std::move(name), *type));
        } else {
            declared[static_cast<std::size_t>(i)] = false;
            result->Columns.push_back(ColumnInfo{std::move(name)});
        }
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < width; ++i) {
            const auto& column = result->Columns[static_cast<std::size_t>(i)];
            result->Values.push_back(declared[static_cast<std::size_t>(i)]
                                         ? ReadValue(statement, i, column, kErrorSource)
                                         : ReadNatural(statement, i));
        }
    }
    if (rc != SQLITE_DONE) throw SqliteFailure(db_.get(), rc);
    // This runs after the loop because Derived needs every row's value and rewrites the values in
    // place.
    for (std::size_t i = 0; i < declared.size(); ++i)
        if (!declared[i])
            result->Columns[i] = Derived(result->Columns[i].Name, result->Values, i, declared.size());
    return result;
}

bool SqliteSession::RunCondition(const tsql::SqlStep& step, std::span<const Variant> values) {
    sqlite3_stmt* statement = Prepare(step.text);
    ResetOnExit reset{statement};
    // Every value is bound without checking the slot count, and only the first column of the first
    // row is read. A query that returns no row counts as false.
    for (std::size_t i = 0; i < values.size(); ++i)
        BindValue(statement, static_cast<int>(i) + 1, values[i], kErrorSource);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return sqlite3_column_int64(statement, 0) != 0;
    if (rc != SQLITE_DONE) throw SqliteFailure(db_.get(), rc);
    return false;
}

void SqliteSession::SetIsolation(const tsql::SetIsolationStep& step) {
    Exec(db_.get(), step.level == tsql::SetIsolationStep::Level::ReadUncommitted
                        ? "PRAGMA read_uncommitted=1"
                        : "PRAGMA read_uncommitted=0");
}

Variant SqliteSession::LastIdentity() {
    const sqlite3_int64 id = sqlite3_last_insert_rowid(db_.get());
    // Zero means no row was inserted since the connection opened or since Reset cleared it, which
    // gives Null.
    if (id == 0) return Variant::Null();
    return Variant(automation::Decimal::FromInt64(id));
}

BatchResult SqliteSession::CallProcedure(std::string_view name, std::vector<ProcedureParameter>& parameters) {
    return CallRegisteredProcedure(name, parameters);
}

void SqliteSession::AlterColumn(const tsql::AlterColumnStep& step) {
    RebuildTable(db_.get(), step);
    // The rebuild changes the table's columns, so the catalogue's cached copy must be marked as
    // changed.
    catalog_.SchemaChanged(InTransaction());
}

void SqliteSession::Begin() {
    // IMMEDIATE takes the write lock at BEGIN, so a competing writer waits out the busy timeout
    // here instead of failing later when its lock would have to be upgraded.
    Exec(db_.get(), "BEGIN IMMEDIATE");
}

void SqliteSession::Commit() {
    Exec(db_.get(), "COMMIT");
    catalog_.Committed();
}

void SqliteSession::Rollback() noexcept {
    // ROLLBACK runs only when a transaction is open, and its failure is ignored because this
    // function must not throw. The catalogue is told in either case.
    if (!sqlite3_get_autocommit(db_.get())) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    catalog_.RolledBack();
}

bool SqliteSession::InTransaction() const {
    return !sqlite3_get_autocommit(db_.get());
}

void SqliteSession::SetCommandTimeout(std::int32_t seconds) {
    // Multiplying by 1000 is guarded against overflow: 30 seconds gives 30000 ms, while 0, a
    // negative number or more than 2147483 seconds falls back to the connection string's default.
    // The call is skipped when the value is unchanged.
    const int ms = seconds > 0 && seconds < INT_MAX / 1000 ? seconds * 1000 : defaultBusyMs_;
    if (ms == busyMs_) return;
    sqlite3_busy_timeout(db_.get(), ms);
    busyMs_ = ms;
}

bool SqliteSession::Reset() noexcept {
    if (InTransaction()) Rollback();
    if (sqlite3_exec(db_.get(), "PRAGMA read_uncommitted=0", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    sqlite3_set_last_insert_rowid(db_.get(), 0);
    SetCommandTimeout(0);
    return true;
}

std::vector<std::pair<std::string, Variant>> SqliteSession::Properties() {
    static std::once_flag once;
    static std::array<std::int32_t, 4> masks{};
    // The masks are static, so they are probed once per process on the connection of the first
    // session that asks, and every later session reports the same values.
    std::call_once(once, [this] { masks = FunctionMasks(db_.get()); });
    return {
        {"DBMS Name", Variant("SQLite")},
        {"DBMS Version", Variant(DbmsVersion())},
        {"Provider Name", Variant(std::string(kErrorSource))},
        {"Data Source", Variant(std::string(sqlite3_db_filename(db_.get(), "main")))},
        {"Multiple Results", Variant(std::int32_t{1})},  // DBPROPVAL_MR_SUPPORTED: a batch gives every result
        {"Like Escape Clause", Variant("Y")},
        {"Integrity Enhancement Facility", Variant(true)},
        {"Numeric Functions", Variant(masks[0])},
        {"String Functions", Variant(masks[1])},
        {"System Functions", Variant(masks[2])},
        {"Time/Date Functions", Variant(masks[3])},
    };
}

}  // namespace ado::sqlite
