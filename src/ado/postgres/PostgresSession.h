#pragma once
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "ado/SteppedSession.h"
#include "ado/postgres/PostgresCatalog.h"

namespace ado::postgres {

// What a session needs to know of its connection string: libpq's connection keywords and a
// text that names the database without its password (for messages and properties).
struct ConnectTarget {
    std::vector<std::pair<std::string, std::string>> keywords;  // libpq keyword, value
    std::string described;  // "Host=...;Port=...;Database=...;User ID=..." without the password
    std::string key;        // what sessions of one database share (catalogue state)
};

// A session of the PostgreSQL provider: one libpq connection (UTF-8, ISO dates, the T-SQL
// support objects installed in its schema). Statements are prepared once per text and kept by
// it; parameters travel as text of unknown type, so that PostgreSQL types them from where they
// stand, as SQL Server converts a parameter to the type it meets. Transactions are PostgreSQL's
// own at READ COMMITTED: a writer waits for the row locks another transaction holds, and a
// deadlock fails one of them (native error 1205). A command time-out is statement_timeout.
// One thread at a time.
class PostgresSession final : public SteppedSession {
  public:
    explicit PostgresSession(const ConnectTarget& target);
    ~PostgresSession() override;

    std::string_view ErrorSource() const override;
    tsql::Dialect Dialect() const override { return tsql::Dialect::PostgreSQL; }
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

    PGconn* Handle() const { return connection_.get(); }
    // Tables were changed by SQL that did not go through Execute (a schema script).
    void SchemaChanged() { catalog_.SchemaChanged(InTransaction()); }

  private:
    struct ConnectionDeleter {
        void operator()(PGconn* c) const { PQfinish(c); }
    };
    struct ResultDeleter {
        void operator()(PGresult* r) const { PQclear(r); }
    };
    using Result = std::unique_ptr<PGresult, ResultDeleter>;

    static std::unique_ptr<PGconn, ConnectionDeleter> Connect(const ConnectTarget& target);
    Result Exec(const std::string& sql);
    Result Run(const std::string& text, std::span<const automation::Variant> values);
    void RunSql(const tsql::SqlStep& step, std::span<const automation::Variant> values, BatchResult& out) override;
    bool RunCondition(const tsql::SqlStep& condition, std::span<const automation::Variant> values) override;
    void SetIsolation(const tsql::SetIsolationStep& step) override;
    void AlterColumn(const tsql::AlterColumnStep& step) override;
    std::shared_ptr<const ResultSet> ReadRows(const PGresult* result,
                                              const std::vector<tsql::OutputColumn>& columns);
    bool CallFunction(std::string_view name, std::vector<ProcedureParameter>& parameters, BatchResult& out);

    std::unique_ptr<PGconn, ConnectionDeleter> connection_;
    PostgresCatalog catalog_;
    std::string described_;
    std::unordered_map<std::string, std::string> prepared_;  // text -> statement name
    std::uint64_t preparedCount_ = 0;                         // names are never given twice
    std::int32_t timeoutSeconds_ = 0;
};

}  // namespace ado::postgres
