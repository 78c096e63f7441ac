#pragma once
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "ado/Connection.h"
#include "ado/ConnectionString.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "ado/SessionPool.h"

namespace pgtest {

// The server that the PostgreSQL tests run on: CARDITEM_TEST_PG holds the connection string of a
// database that the user may create databases from ("Host=127.0.0.1;Port=54329;Database=postgres;
// User ID=postgres"); empty when not set.
inline std::string ServerConnectString() {
    const char* text = std::getenv("CARDITEM_TEST_PG");
    return text ? text : "";
}

inline constexpr const char* kHowToStart =
    "PostgreSQL tests skipped: CARDITEM_TEST_PG is not set. Start a server with\n"
    "    eval \"$(bash scripts/start-postgres.sh)\"\n"
    "and run the tests again.";

// Skips the calling test when no server is configured.
#define PG_REQUIRE_SERVER()                                                                 \
    do {                                                                                    \
        if (::pgtest::ServerConnectString().empty()) GTEST_SKIP() << ::pgtest::kHowToStart; \
    } while (0)

// A database of its own on the configured server, made fresh for one fixture and dropped (with
// its pooled sessions) at the end. Schema() runs PostgreSQL's own SQL on it, as the schema
// script does.
class PgDatabase {
  public:
    PgDatabase() {
        static std::atomic<int> counter{0};
        name_ = "carditem_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        Admin("DROP DATABASE IF EXISTS " + name_);
        Admin("CREATE DATABASE " + name_ + " TEMPLATE template0 ENCODING 'UTF8'");
    }
    ~PgDatabase() {
        ado::SessionPool::Instance().Clear(ado::ConnectionString::Parse(ConnectString()));
        Admin("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    }
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;

    // The ADO connection string of this database (the server's keys with Database replaced).
    std::string ConnectString() const {
        return "Provider=PostgreSQL;" + ServerConnectString() + ";Database=" + name_;
    }
    const std::string& Name() const { return name_; }

    automation::Ref<ado::Connection> Open() const {
        auto cn = ado::Connection::New();
        cn->Open(ConnectString());
        return cn;
    }
    // Runs PostgreSQL SQL on this database; fails the test when it fails.
    void Schema(const std::string& sql) const { Exec(Libpq(name_).get(), sql); }
    void Run(const std::string& tsql) const { Open()->Execute(tsql); }
    automation::Variant Scalar(const std::string& tsql) const {
        auto rs = Open()->Execute(tsql);
        return rs->Fields()->Item(automation::Variant(std::int32_t{0}))->Value();
    }

    // A libpq connection to database `database` of the configured server.
    static std::unique_ptr<PGconn, void (*)(PGconn*)> Libpq(const std::string& database) {
        const auto cs = ado::ConnectionString::Parse(ServerConnectString());
        const std::string host = cs.Value("host", "127.0.0.1"), port = cs.Value("port", "5432"),
                          user = cs.Value("user id"), password = cs.Value("password");
        const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char* values[] = {host.c_str(),
                                port.c_str(),
                                database.c_str(),
                                user.c_str(),
                                password.empty() ? nullptr : password.c_str(),
                                nullptr};
        std::unique_ptr<PGconn, void (*)(PGconn*)> c(PQconnectdbParams(keys, values, 0), PQfinish);
        EXPECT_EQ(PQstatus(c.get()), CONNECTION_OK) << PQerrorMessage(c.get());
        PQsetNoticeProcessor(
            c.get(), [](void*, const char*) {}, nullptr);
        return c;
    }

  private:
    static void Exec(PGconn* c, const std::string& sql) {
        std::unique_ptr<PGresult, void (*)(PGresult*)> r(PQexec(c, sql.c_str()), PQclear);
        const auto status = PQresultStatus(r.get());
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            << PQresultErrorMessage(r.get()) << " in " << sql;
    }
    static void Admin(const std::string& sql) {
        const auto cs = ado::ConnectionString::Parse(ServerConnectString());
        Exec(Libpq(cs.Value("database", "postgres")).get(), sql);
    }

    std::string name_;
};

}  // namespace pgtest
