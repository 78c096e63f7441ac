// GetList on the demo database through the whole stack (runtime, frame, access checks, data
// access, T-SQL front end), beside raw sqlite3 running the very statements that the call sends,
// already translated, reading every column.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "ado/StatementTrace.h"
#include "automation/ChangeType.h"
#include "automation/Object.h"
#include "complus/Activation.h"
#include "host/DatabaseSetup.h"

namespace {

using namespace automation;

struct DemoDatabase {
    std::filesystem::path path;
    std::string connect, dsn;

    DemoDatabase() {
        path = std::filesystem::temp_directory_path() / ("carditem-bench-" + std::to_string(getpid()) + ".db");
        connect = "Provider=SQLite;Data Source=" + path.string();
        // Builds the schema and demo data; this must finish before dsn is used by any GetList
        // call.
        host::CreateSuiteDatabase(connect, /*demo=*/true);
        // The descriptor passed as the first GetList argument: the connect string in braces
        // followed by fixed backend, language and user fields.
        dsn = "ConnectString={" + connect + "};DBMS Name=SQLite;DBMS Version=3;LANGUAGE=CHS;UserName=admin;UserID=1";
    }
    ~DemoDatabase() {
        std::error_code ec;
        // The error_code overload, so a missing -wal or -shm file does not throw from the
        // destructor.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix, ec);
    }
};

// Function-local static: the database is built on first use by whichever benchmark runs first, and
// removed at program exit.
DemoDatabase& Demo() {
    static DemoDatabase demo;
    return demo;
}

Variant GetList(Object& info) {
    // The same descriptor and the argument 3 on every call, so each iteration repeats identical
    // work.
    Args args{Variant(Demo().dsn), Variant(3)};
    return info.Invoke("GetList", InvokeKind::Method, args);
}

void BM_GetList(benchmark::State& state) {
    ObjectRef info = complus::CreateObject("DOZUDCardItem.CardItemInfo");
    for (auto _ : state) benchmark::DoNotOptimize(GetList(*info));
}
BENCHMARK(BM_GetList);

// Maps the Variant type onto a sqlite3 binding: integer kinds and VT_BOOL through ChangeType to
// VT_I8, VT_R4 and VT_R8 as double, every other type as its text.
void Bind(sqlite3_stmt* statement, int index, const Variant& value) {
    switch (value.Type()) {
        case VT_NULL: case VT_EMPTY: sqlite3_bind_null(statement, index); break;
        case VT_I2: case VT_I4: case VT_I8: case VT_UI1: case VT_BOOL:
            sqlite3_bind_int64(statement, index, ChangeType(value, VT_I8).Get<std::int64_t>());
            break;
        case VT_R4: case VT_R8: sqlite3_bind_double(statement, index, value.ToDouble()); break;
        default: {
            const std::string text = value.ToString();
            // SQLITE_TRANSIENT makes sqlite copy the bytes, so `text` may be destroyed before the
            // statement is stepped.
            sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
    }
}

// The statements one GetList call runs on the database, as the backend receives them.
std::vector<ado::TracedStatement> TracedGetList() {
    ObjectRef info = complus::CreateObject("DOZUDCardItem.CardItemInfo");
    // The scope records what the backend receives while it lives, so Statements is read before it
    // ends.
    ado::TraceScope trace;
    GetList(*info);
    return trace.Statements();
}

void BM_RawSqliteSameStatements(benchmark::State& state) {
    // Traced once outside the timed loop, so the raw run pays nothing for tracing or translation.
    const auto statements = TracedGetList();
    sqlite3* db = nullptr;
    sqlite3_open_v2(Demo().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::size_t rows = 0;
    for (auto _ : state) {
        for (const auto& traced : statements) {
            for (const std::string& text : traced.Translated) {
                // rfind at position 0 is a starts-with test.
                if (text.rfind("--", 0) == 0) continue;  // a step the provider carries out itself
                sqlite3_stmt* statement = nullptr;
                if (sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &statement, nullptr) != SQLITE_OK) {
                    // Marks the run as failed and leaves the remaining texts of this traced
                    // statement.
                    state.SkipWithError(sqlite3_errmsg(db));
                    break;
                }
                const int count = sqlite3_bind_parameter_count(statement);
                // Binds only as many values as both sides have: with two placeholders and three
                // traced parameters, only the first two are bound.
                for (int i = 0; i < count && i < static_cast<int>(traced.Parameters.size()); ++i)
                    Bind(statement, i + 1, traced.Parameters[static_cast<std::size_t>(i)]);
                while (sqlite3_step(statement) == SQLITE_ROW) {
                    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                        benchmark::DoNotOptimize(sqlite3_column_type(statement, c));
                        // Asking for the text makes sqlite produce a text form of every column,
                        // including numeric ones.
                        benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                    }
                    ++rows;
                }
                sqlite3_finalize(statement);
            }
        }
    }
    sqlite3_close(db);
    // Reports how many statements one GetList call sends.
    state.counters["statements"] = static_cast<double>(statements.size());
    benchmark::DoNotOptimize(rows);
}
BENCHMARK(BM_RawSqliteSameStatements);

}  // namespace

BENCHMARK_MAIN();
