#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host_test {

// A fresh suite database in a temporary folder of its own, made for one test and removed after
// it: the demo company unless the test asks for the schema alone. Gives connection strings and
// descriptors for the demo users, and a direct look at the file (sqlite3, outside the data-access
// layer) to check what the services wrote.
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

    std::filesystem::path folder_;
    std::filesystem::path database_;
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
