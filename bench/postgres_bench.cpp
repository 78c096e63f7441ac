// A point SELECT through the whole data access layer on PostgreSQL (Command.Execute: translation
// cache, pooled session, prepared statement, materialised recordset, every field read through the
// Fields collection) beside the same query on raw libpq (a statement prepared once, executed with
// the key as text, every column read and converted) in the same run. Runs on the server that
// CARDITEM_TEST_PG names (see scripts/start-postgres.sh), in a database of its own; without one
// it says so and measures nothing.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/ConnectionString.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Parameter.h"
#include "ado/Parameters.h"
#include "ado/Recordset.h"
#include "ado/SessionPool.h"

namespace {

using automation::Variant;

// Rows hold keys 1..kRows, the range the point selects cycle through.
constexpr int kRows = 1000;

using Pg = std::unique_ptr<PGconn, void (*)(PGconn*)>;

Pg Connect(const ado::ConnectionString& server, const std::string& database) {
    const std::string host = server.Value("host", "127.0.0.1"), port = server.Value("port", "5432"),
                      user = server.Value("user id"), password = server.Value("password");
    const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char* values[] = {host.c_str(),
                            port.c_str(),
                            database.c_str(),
                            user.c_str(),
                            password.empty() ? nullptr : password.c_str(),
                            nullptr};
    // expand_dbname is 0, so the database name is taken literally rather than parsed as a
    // connection string.
    Pg c(PQconnectdbParams(keys, values, 0), PQfinish);
    if (PQstatus(c.get()) != CONNECTION_OK) {
        std::fprintf(stderr, "postgres_bench: %s", PQerrorMessage(c.get()));
        // Any failure to connect ends the whole program with libpq's message.
        std::exit(1);
    }
    // Discards server notices, such as those DROP DATABASE IF EXISTS can raise, so they stay out
    // of the benchmark output.
    PQsetNoticeProcessor(
        c.get(), [](void*, const char*) {}, nullptr);
    return c;
}

void Exec(PGconn* c, const std::string& sql) {
    // Runs the SQL and frees its result at once.
    PQclear(PQexec(c, sql.c_str()));
}

struct Database {
    ado::ConnectionString server;
    // The process id keeps concurrent runs on one server from sharing a database.
    std::string name = "carditem_bench_" + std::to_string(::getpid());
    std::string connectString;

    explicit Database(const std::string& serverText) : server(ado::ConnectionString::Parse(serverText)) {
        // The new database does not exist yet, so this connects to the database the server text
        // names, or to postgres; the temporary connection closes at the end of the statement.
        Exec(Connect(server, server.Value("database", "postgres")).get(), "CREATE DATABASE " + name);
        connectString = "Provider=PostgreSQL;" + serverText + ";Database=" + name;
        auto cn = ado::Connection::New();
        // Must come before CREATE TABLE, which uses the tsql_ci collation.
        cn->Open(connectString);  // installs the T-SQL support objects
        // One statement fills every row; for i = 5 the row is (5, '01.5', 'Item 5', 6.25, 5).
        Exec(Connect(server, name).get(),
             "CREATE TABLE t_item (fid integer NOT NULL PRIMARY KEY, fnumber varchar(40) COLLATE tsql_ci, "
             "fname varchar(80) COLLATE tsql_ci, famount numeric(18,2), fqty integer);"
             "INSERT INTO t_item SELECT i, '01.' || i, 'Item ' || i, i * 1.25, i % 17 "
             "FROM generate_series(1, " +
                 std::to_string(kRows) + ") AS i; ANALYZE t_item");
    }
    ~Database() {
        // Clears the pool first so its sessions let go of the database; WITH (FORCE) ends any
        // connection still open.
        ado::SessionPool::Instance().Clear();
        Exec(Connect(server, server.Value("database", "postgres")).get(),
             "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    }
};

// Set in main only when a server is named, and before any benchmark that dereferences it is
// registered.
std::unique_ptr<Database> theDatabase;

void RawLibpqPointSelect(benchmark::State& state) {
    Pg c = Connect(theDatabase->server, theDatabase->name);
    // Prepared once outside the loop, so each iteration only executes it.
    PQclear(PQprepare(c.get(), "point",
                      "SELECT fid, fnumber, fname, famount, fqty FROM t_item WHERE fid = $1", 0, nullptr));
    int id = 0;
    for (auto _ : state) {
        // Cycles the key through 1..kRows: id 999 gives 1000 and id 1000 gives 1.
        const std::string key = std::to_string(id++ % kRows + 1);
        const char* values[] = {key.c_str()};
        // Null lengths and formats send the key as text, and result format 0 asks for text
        // columns.
        PGresult* r = PQexecPrepared(c.get(), "point", 1, values, nullptr, nullptr, 0);
        // Converts every column from text, as the data access layer has to when it materialises a
        // row.
        for (int row = 0; row < PQntuples(r); ++row) {
            benchmark::DoNotOptimize(std::atoi(PQgetvalue(r, row, 0)));
            benchmark::DoNotOptimize(std::string(PQgetvalue(r, row, 1)));
            benchmark::DoNotOptimize(std::string(PQgetvalue(r, row, 2)));
            benchmark::DoNotOptimize(std::strtod(PQgetvalue(r, row, 3), nullptr));
            benchmark::DoNotOptimize(std::atoi(PQgetvalue(r, row, 4)));
        }
        PQclear(r);
    }
}

// The component's way: a command with one positional parameter, run again and again.
void AdoCommandPointSelect(benchmark::State& state) {
    auto cn = ado::Connection::New();
    cn->Open(theDatabase->connectString);
    auto cmd = ado::Command::New();
    cmd->SetActiveConnection(Variant(cn));
    // PostgreSQL folds unquoted names to lower case, so the mixed-case names here resolve to
    // t_item and its columns.
    cmd->SetCommandText("select FID, FNumber, FName, FAmount, FQty from T_Item where FID = ?");
    auto key = ado::Command::CreateParameter("", ado::adInteger, ado::adParamInput, 0);
    cmd->Parameters()->Append(Variant(key));
    int id = 0;
    for (auto _ : state) {
        key->SetValue(Variant(std::int32_t{id++ % kRows + 1}));
        auto rs = cmd->Execute();
        const auto& fields = rs->Fields();
        for (std::int32_t i = 0; i < fields->Count(); ++i)
            benchmark::DoNotOptimize(fields->Item(Variant(i))->Value());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* server = std::getenv("CARDITEM_TEST_PG");
    // Without a server the program prints how to start one and exits with 0 rather than failing.
    if (!server || !*server) {
        std::printf(
            "postgres_bench: no server (CARDITEM_TEST_PG is not set); start one with\n"
            "    eval \"$(bash scripts/start-postgres.sh)\"\n");
        return 0;
    }
    theDatabase = std::make_unique<Database>(server);
    // Registered at run time, after theDatabase exists, rather than by the BENCHMARK macro.
    benchmark::RegisterBenchmark("RawLibpqPointSelect", RawLibpqPointSelect);
    benchmark::RegisterBenchmark("AdoCommandPointSelect", AdoCommandPointSelect);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Drops the database once the runs are done, before main returns.
    theDatabase.reset();
    return 0;
}
