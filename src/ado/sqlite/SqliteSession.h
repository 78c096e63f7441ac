#pragma once
#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "ado/SteppedSession.h"
#include "ado/sqlite/SqliteCatalog.h"

namespace ado::sqlite {

// A session of the SQLite provider: one sqlite3 connection in WAL mode with foreign keys on, the
// T-SQL functions registered and a busy time-out, so that writers wait for each other instead of
// failing. Keeps its prepared statements by rendered text. Transactions begin IMMEDIATE (the write
// lock is taken at once). READ UNCOMMITTED maps to PRAGMA read_uncommitted, which SQLite honours
// only between connections of one shared cache: in WAL mode every reader sees the last committed
// data, so both isolation levels read committed data. One thread at a time.
class SqliteSession final : public SteppedSession {
  public:
    // Opens the database file; `busyTimeoutMs` is the longest wait for a lock when a command has
    // no time-out of its own.
    SqliteSession(const std::string& path, int busyTimeoutMs);
    ~SqliteSession() override;

    std::string_view ErrorSource() const override;
    tsql::Dialect Dialect() const override { return tsql::Dialect::SQLite; }
    const tsql::Catalog& Catalog() override { return catalog_; }

    BatchResult CallProcedure(std::string_view name, std::vector<ProcedureParameter>& parameters) override;
    automation::Variant LastIdentity() override;

    void Begin() override;
    void Commit() override;
    void Rollback() noexcept override;
    bool InTransaction() const override;

    void SetCommandTimeout(std::int32_t seconds) override;
    bool Reset() noexcept override;
    std::vector<std::pair<std::string, automation::Variant>> Properties() override;

    sqlite3* Handle() const { return db_.get(); }

  private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
    struct DbDeleter {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };

    sqlite3_stmt* Prepare(const std::string& text);
    void RunSql(const tsql::SqlStep& step, std::span<const automation::Variant> values, BatchResult& out) override;
    bool RunCondition(const tsql::SqlStep& step, std::span<const automation::Variant> values) override;
    void SetIsolation(const tsql::SetIsolationStep& step) override;
    void AlterColumn(const tsql::AlterColumnStep& step) override;
    std::shared_ptr<const ResultSet> ReadRows(sqlite3_stmt* statement, const tsql::SqlStep& step);

    static std::unique_ptr<sqlite3, DbDeleter> OpenDatabase(const std::string& path);

    std::unique_ptr<sqlite3, DbDeleter> db_;
    SqliteCatalog catalog_;
    std::unordered_map<std::string, StatementPtr> statements_;
    int defaultBusyMs_;
    int busyMs_ = -1;
};

}  // namespace ado::sqlite
