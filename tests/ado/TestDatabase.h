#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "ado/Connection.h"
#include "ado/ConnectionString.h"
#include "ado/Recordset.h"
#include "ado/SessionPool.h"

namespace ado::test {

// A database file of its own for one test, removed with its pooled sessions at the end.
class TestDatabase {
  public:
    TestDatabase() {
        static std::atomic<int> counter{0};
        path_ = (std::filesystem::temp_directory_path() /
                 ("ado_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".db"))
                    .string();
        Remove();
    }
    ~TestDatabase() {
        SessionPool::Instance().Clear(ConnectionString::Parse(ConnectString()));
        Remove();
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    std::string ConnectString() const { return "Provider=SQLite;Data Source=" + path_; }
    const std::string& Path() const { return path_; }

    automation::Ref<Connection> Open() const {
        auto cn = Connection::New();
        cn->Open(ConnectString());
        return cn;
    }
    // Declares tables in SQLite's own SQL, as the database's schema script does (the T-SQL front
    // end takes no CREATE TABLE). Call before the layer has read the tables.
    void Schema(const std::string& sql) const {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        char* message = nullptr;
        const int rc = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &message);
        EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << " in " << sql;
        sqlite3_free(message);
        sqlite3_close(raw);
    }
    // Runs a batch on a new connection (outside any test transaction's intent: it enlists when
    // one is current).
    void Run(const std::string& sql) const { Open()->Execute(sql); }
    // The first column of the first row of a query, on a new connection.
    automation::Variant Scalar(const std::string& sql) const {
        auto rs = Open()->Execute(sql);
        return rs->Fields()->Item(automation::Variant(std::int32_t{0}))->Value();
    }

  private:
    void Remove() const {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path_ + suffix);
    }
    std::string path_;
};

}  // namespace ado::test
