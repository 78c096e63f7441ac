/*
 * Test helpers for the host suite. One makes a per-test temporary folder. A fixture creates a
 * fresh suite database before each test and queries it as rows of text. A guard sets an
 * environment variable for its own lifetime and restores the earlier state when destroyed.
 */
#include "HostFixture.h"

#include <unistd.h>

#include <cstdlib>

#include "host/DatabaseSetup.h"

namespace host_test {

std::filesystem::path NewTestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test names are joined and each '/' is replaced, so parameterized names do not
    // create subfolders; the process id keeps concurrent runs apart.
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const auto folder =
        std::filesystem::temp_directory_path() / ("suitehost_" + std::to_string(::getpid()) + "_" + name);
    // Removing first leaves the folder empty even if an earlier run left files behind.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void SuiteDatabaseTest::SetUp() {
    folder_ = NewTestFolder();
    CreateDatabase(true);
}

void SuiteDatabaseTest::CreateDatabase(bool demo) {
    // The old database is released before the new one is made.
    database_.reset();
    database_ = std::make_unique<testsupport::ScratchDatabase>();
    host::CreateSuiteDatabase(ConnectString(), demo);
}

void SuiteDatabaseTest::TearDown() {
    database_.reset();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::filesystem::remove_all(folder_, ec);
}

std::string SuiteDatabaseTest::ConnectString() const {
    return database_->ConnectString();
}

std::string SuiteDatabaseTest::Descriptor(const std::string& pairs) const {
    return "ConnectString={" + ConnectString() + "};DBMS Name=" + (IsPostgres() ? "PostgreSQL" : "SQLite") +
           ";DBMS Version=3;LANGUAGE=CHS;" + pairs;
}

std::vector<std::vector<std::string>> SuiteDatabaseTest::Rows(const std::string& sql) const {
    return database_->Rows(sql);
}

std::string SuiteDatabaseTest::Scalar(const std::string& sql) const {
    const auto rows = Rows(sql);
    EXPECT_EQ(rows.size(), 1u) << sql;
    // Records a failure unless exactly one row comes back, and returns an empty string when there
    // is no row or no column.
    return rows.empty() || rows.front().empty() ? std::string() : rows.front().front();
}

EnvironmentGuard::EnvironmentGuard(std::string name, const std::string& value) : name_(std::move(name)) {
    // The earlier value is saved only if the variable existed, so the destructor either restores
    // it or unsets the variable.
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
