#include "HostFixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>

#include "ado/SessionPool.h"
#include "host/DatabaseSetup.h"

namespace host_test {

std::filesystem::path NewTestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const auto folder =
        std::filesystem::temp_directory_path() / ("suitehost_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void SuiteDatabaseTest::SetUp() {
    folder_ = NewTestFolder();
    database_ = folder_ / "suite.db";
    CreateDatabase(true);
}

void SuiteDatabaseTest::CreateDatabase(bool demo) {
    ado::SessionPool::Instance().Clear();
    std::filesystem::remove(database_);
    host::CreateSuiteDatabase(ConnectString(), demo);
}

void SuiteDatabaseTest::TearDown() {
    ado::SessionPool::Instance().Clear();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::string SuiteDatabaseTest::ConnectString() const {
    return "Provider=SQLite;Data Source=" + database_.string();
}

std::string SuiteDatabaseTest::Descriptor(const std::string& pairs) const {
    return "ConnectString={" + ConnectString() + "};DBMS Name=SQLite;DBMS Version=3;LANGUAGE=CHS;" + pairs;
}

std::vector<std::vector<std::string>> SuiteDatabaseTest::Rows(const std::string& sql) const {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(database_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    std::vector<std::vector<std::string>> rows;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                row.emplace_back(text ? text : "NULL");
            }
            rows.push_back(std::move(row));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

std::string SuiteDatabaseTest::Scalar(const std::string& sql) const {
    const auto rows = Rows(sql);
    EXPECT_EQ(rows.size(), 1u) << sql;
    return rows.empty() || rows.front().empty() ? std::string() : rows.front().front();
}

EnvironmentGuard::EnvironmentGuard(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
}

EnvironmentGuard::~EnvironmentGuard() {
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

}  // namespace host_test
