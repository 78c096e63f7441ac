#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScratchDatabase.h"

namespace host_test {

// A fresh suite database on the run's backend, made for one test and removed after it: the demo
// company unless the test asks for the schema alone; and a temporary folder of the test's own.
// Gives connection strings and descriptors for the demo users, and a direct look at the database
// (outside the data-access layer) to check what the services wrote.
class SuiteDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the database; SetUp makes the demo one, a test may make a schema-only one instead.
    void CreateDatabase(bool demo);

    std::string ConnectString() const;
    // A descriptor as the component hands it on: connection string between braces, then the
    // given further pairs ("UserName=clerk;UserID=2;LANGUAGE=CHS").
    std::string Descriptor(const std::string& pairs) const;
    std::string AdminDescriptor() const { return Descriptor("UserName=admin;UserID=1"); }
    std::string ClerkDescriptor() const { return Descriptor("UserName=clerk;UserID=2"); }

    // The rows of a query run directly on the file, every value as text ("NULL" for Null).
    std::vector<std::vector<std::string>> Rows(const std::string& sql) const;
    std::string Scalar(const std::string& sql) const;

    bool IsPostgres() const { return database_->IsPostgres(); }

    std::filesystem::path folder_;
    std::unique_ptr<testsupport::ScratchDatabase> database_;
};

// Sets an environment variable for the lifetime of the guard and restores the old value after.
class EnvironmentGuard {
public:
    EnvironmentGuard(std::string name, const std::string& value);
    ~EnvironmentGuard();
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A new empty temporary folder, unique to the calling test.
std::filesystem::path NewTestFolder();

}  // namespace host_test
