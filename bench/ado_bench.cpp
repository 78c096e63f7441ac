// A point SELECT through the whole data access layer (Connection.Execute: translation cache,
// pooled session, prepared-statement cache, materialised recordset, every field read through the
// Fields collection) beside the same query on raw sqlite3 (prepare, bind, step, read every
// column, finalize) in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/SessionPool.h"

namespace {

using automation::Variant;

constexpr int kRows = 1000;

struct Database {
    std::string path;
    std::string connectString;

    Database() {
        path = (std::filesystem::temp_directory_path() / ("ado_bench_" + std::to_string(::getpid()) + ".db"))
                   .string();
        Remove();
        connectString = "Provider=SQLite;Data Source=" + path;
        sqlite3* raw = nullptr;
        sqlite3_open(path.c_str(), &raw);
        sqlite3_exec(
            raw,
            "CREATE TABLE T_Item (FID int NOT NULL PRIMARY KEY, FNumber varchar(40) NULL, FName varchar(80) "
            "NULL, FAmount decimal(18,2) NULL, FQty int NULL)",
            nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        auto cn = ado::Connection::New();
        cn->Open(connectString);
        auto insert = ado::Command::New();
        insert->SetActiveConnection(Variant(cn));
        insert->SetCommandText(
            "insert into T_Item (FID, FNumber, FName, FAmount, FQty) values (?, ?, ?, ?, ?)");
        for (int i = 0; i < 5; ++i) insert->Parameters()->Append(Variant(ado::Command::CreateParameter()));
        for (int i = 1; i <= kRows; ++i) {
            const automation::VariantArray values{
                0,
                {Variant(std::int32_t{i}), Variant("01." + std::to_string(i)),
                 Variant("Item " + std::to_string(i)), Variant(i * 1.25), Variant(std::int32_t{i % 17})}};
            const Variant array(values);
            insert->Execute(nullptr, &array);
        }
    }
    ~Database() {
        ado::SessionPool::Instance().Clear();
        Remove();
    }
    void Remove() const {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    }
};

Database& TheDatabase() {
    static Database db;
    return db;
}

void RawSqlitePointSelect(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(TheDatabase().path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    int id = 0;
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT FID, FNumber, FName, FAmount, FQty FROM T_Item WHERE FID = ?1", -1, &s,
                           nullptr);
        sqlite3_bind_int(s, 1, id++ % kRows + 1);
        while (sqlite3_step(s) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int(s, 0));
            benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))));
            benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 2))));
            benchmark::DoNotOptimize(sqlite3_column_double(s, 3));
            benchmark::DoNotOptimize(sqlite3_column_int(s, 4));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
}
BENCHMARK(RawSqlitePointSelect);

// The component's way: a command with one positional parameter, run again and again.
void AdoCommandPointSelect(benchmark::State& state) {
    auto cn = ado::Connection::New();
    cn->Open(TheDatabase().connectString);
    auto cmd = ado::Command::New();
    cmd->SetActiveConnection(Variant(cn));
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
BENCHMARK(AdoCommandPointSelect);

// The same through Connection.Execute with the key written into the text, as most of the
// component's queries are built: a thousand different texts, each found in the translation cache
// after its first run.
void AdoExecuteLiteralPointSelect(benchmark::State& state) {
    auto cn = ado::Connection::New();
    cn->Open(TheDatabase().connectString);
    int id = 0;
    for (auto _ : state) {
        auto rs = cn->Execute("select FID, FNumber, FName, FAmount, FQty from T_Item where FID = " +
                              std::to_string(id++ % kRows + 1));
        const auto& fields = rs->Fields();
        for (std::int32_t i = 0; i < fields->Count(); ++i)
            benchmark::DoNotOptimize(fields->Item(Variant(i))->Value());
    }
}
BENCHMARK(AdoExecuteLiteralPointSelect);

}  // namespace

BENCHMARK_MAIN();
