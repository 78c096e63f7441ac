#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ado/tsql/Catalog.h"
#include "ado/tsql/Program.h"

namespace tsql::test {

// A RAISERROR that a batch reached.
struct Raised : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An in-memory SQLite database with the T-SQL functions registered, and a small runner of
// translated batches in the place of the provider: its catalogue reads PRAGMA table_info and
// moves its version on after every schema change; cells come back as text ("12", "1.5", "'abc'",
// "NULL", "x'0102'") so that tests see the value's storage class.
class TestDatabase {
  public:
    using Value = std::variant<std::nullptr_t, long long, double, std::string>;
    struct Result {
        std::vector<std::string> names;     // as SQLite reports them
        std::vector<OutputColumn> columns;  // as the translation names and types them
        std::vector<std::vector<std::string>> rows;
    };

    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Runs SQLite text as it stands (schema, rows); throws on failure.
    void Script(std::string_view sql);
    // Runs SQLite text and answers its rows.
    std::vector<std::vector<std::string>> Rows(std::string_view sql);
    // Translates T-SQL, runs it with `values` for its `?` marks and answers its result sets.
    std::vector<Result> Run(std::string_view tsql, const std::vector<Value>& values = {});
    // The one result of a T-SQL query.
    Result Query(std::string_view tsql, const std::vector<Value>& values = {});
    long long Changes() const { return changes_; }

    const Catalog& GetCatalog() const { return catalog_; }
    sqlite3* Handle() const { return db_; }

  private:
    class PragmaCatalog final : public Catalog {
      public:
        explicit PragmaCatalog(sqlite3* db) : db_(db) {}
        std::optional<std::vector<CatalogColumn>> Columns(std::string_view table) const override;
        std::uint64_t Version() const override { return version_; }
        void Changed() { version_ = NewVersion(); }

      private:
        sqlite3* db_;
        std::uint64_t version_ = NewVersion();
    };

    void RunSteps(const Steps& steps, const std::vector<Value>& values, std::vector<Result>& results);
    void RunSql(const SqlStep& step, const std::vector<Value>& values, std::vector<Result>& results);

    sqlite3* db_ = nullptr;
    PragmaCatalog catalog_{nullptr};
    long long changes_ = 0;
};

}  // namespace tsql::test
