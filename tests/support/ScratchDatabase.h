#pragma once
// The database a test works on: a SQLite file of its own, or a database of its own on the
// PostgreSQL server that CARDITEM_TEST_PG names. Tests that hold for both backends take the one
// that ActiveBackend() says, so that the same test runs once per backend (the test script runs
// the suite twice); tests of one backend name it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "automation/Variant.h"

namespace testsupport {

enum class Backend { SQLite, PostgreSQL };

// The connection string of the PostgreSQL server the tests may use ("Host=127.0.0.1;Port=54329;
// Database=postgres;User ID=postgres": a database the user may create databases from), taken from
// CARDITEM_TEST_PG; empty when it is not set.
std::string PostgresServer();

// PostgreSQL when CARDITEM_TEST_PG names a server, else SQLite.
Backend ActiveBackend();

// Why a PostgreSQL test did not run, and how to make it run.
extern const char* const kNoServerMessage;

// Whether a test that needs a PostgreSQL server and finds none must fail rather than skip: under
// continuous integration (CI=true) a skipped backend would let the build pass untested.
bool MissingServerFails();

// Skips the calling test when no PostgreSQL server is configured (fails it under CI=true).
#define PG_REQUIRE_SERVER()                                                        \
    do {                                                                           \
        if (::testsupport::PostgresServer().empty()) {                             \
            if (::testsupport::MissingServerFails()) FAIL() << ::testsupport::kNoServerMessage; \
            GTEST_SKIP() << ::testsupport::kNoServerMessage;                      \
        }                                                                          \
    } while (0)

// Table declarations written with T-SQL's type names (and SQLite's "integer PRIMARY KEY
// AUTOINCREMENT" for an identity key), as the tests write them, in the backend's own form: each
// column's type as the T-SQL front end declares it there (on PostgreSQL also a comment per table
// and column keeping the declared spelling). Other statements of the text stay as they are.
std::string NativeDdl(std::string_view sql, Backend backend);

// A fresh database for one test or fixture, dropped at the end with the pooled sessions that
// reach it. `provider` replaces the provider's name in the connection string (a test provider
// that wraps SQLite's sessions). One thread at a time, except ConnectString().
class ScratchDatabase {
  public:
    explicit ScratchDatabase(Backend backend = ActiveBackend(), std::string provider = {});
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    Backend Kind() const { return backend_; }
    bool IsPostgres() const { return backend_ == Backend::PostgreSQL; }
    // The ADO connection string: "Provider=SQLite;Data Source=FILE" or the server's keys with
    // this database.
    std::string ConnectString() const;
    // The SQLite file (empty on PostgreSQL).
    const std::string& Path() const { return path_; }
    // The SQLite file, or the PostgreSQL database's name.
    const std::string& Name() const { return IsPostgres() ? database_ : path_; }
    // The Source of the provider's errors ("SQLite provider", "PostgreSQL provider").
    std::string ErrorSource() const { return IsPostgres() ? "PostgreSQL provider" : "SQLite provider"; }
    // A name of the database unique in the process ("12345-3").
    const std::string& Id() const { return id_; }

    // Runs the backend's own SQL, outside the data-access layer; fails the test when it fails.
    void Native(std::string_view sql) const;
    // Runs table declarations and other statements as NativeDdl takes them. Call before the
    // layer has read the tables.
    void Declare(std::string_view sql) const;
    // The rows of a query of the backend's own SQL, outside the layer, every value as text
    // ("NULL" for Null).
    std::vector<std::vector<std::string>> Rows(std::string_view sql) const;
    std::string Scalar(std::string_view sql) const;

    // Through the data-access layer: a new open connection; a T-SQL batch on a new connection
    // (it enlists when a transaction is current); the first column of the first row of a query.
    automation::Ref<ado::Connection> Open() const;
    void Run(std::string_view tsql) const;
    automation::Variant Value(std::string_view tsql) const;

  private:
    Backend backend_;
    std::string provider_;
    std::string id_;
    std::string path_;      // SQLite
    std::string database_;  // PostgreSQL
};

}  // namespace testsupport
