/*
 * Tests carditem::RunSqlCommand against a scratch database whose T_Item table SetUp declares fresh
 * for each test. Every test goes through Run, which clears both streams first so that out and err
 * hold only that call's output. A batch that succeeds answers 0 and prints one JSON array holding
 * one array of row objects per result set. A failure answers 1, leaves out empty and prints an
 * error object to err.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "SqlCommand.h"
#include "ScratchDatabase.h"
#include "automation/NoCase.h"

namespace ado {
namespace {

class SqlCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        db.Declare(
            "CREATE TABLE T_Item (FID int NOT NULL PRIMARY KEY, FName varchar(20) NULL, FAmount "
            "decimal(18,2) "
            "NULL)");
    }
    // Passes the scratch database's connection string, so every batch runs against the table SetUp
    // declared.
    int Run(const std::string& text) {
        out.str({});
        err.str({});
        return carditem::RunSqlCommand(db.ConnectString(), text, out, err);
    }
    testsupport::ScratchDatabase db;
    std::ostringstream out, err;
};

TEST_F(SqlCommand, PrintsEveryResultSetOfTheBatch) {
    // The two inserts give no result set, so only the two selects appear: rows in FID order with
    // SQL nulls as JSON null, then the count as a single row.
    ASSERT_EQ(Run("insert into T_Item (FID, FName, FAmount) values (1, 'one', 2.5)\n"
                  "insert into T_Item (FID, FName) values (2, null)\n"
                  "select FID, FName, FAmount from T_Item order by FID\nselect count(*) as n from T_Item "
                  "where FID > 5"),
              0)
        << err.str();
    // ordered_json keeps keys in the order they were printed, so comparing dumps checks column
    // order as well as values.
    const auto json = nlohmann::ordered_json::parse(out.str());
    const auto expected = nlohmann::ordered_json::parse(
        R"([[{"FID":1,"FName":"one","FAmount":2.50},{"FID":2,"FName":null,"FAmount":null}],[{"n":0}]])");
    EXPECT_EQ(json.dump(), expected.dump()) << out.str();
    EXPECT_TRUE(err.str().empty());
}

TEST_F(SqlCommand, StatementsWithoutResultsPrintAnEmptyArray) {
    ASSERT_EQ(Run("update T_Item set FName = 'x'"), 0) << err.str();
    EXPECT_EQ(out.str(), "[]\n");
}

TEST_F(SqlCommand, FailurePrintsTheErrorAndAnswersOne) {
    EXPECT_EQ(Run("insert into T_Missing (FID) values (1)"), 1);
    EXPECT_TRUE(out.str().empty());
    // The error text is parsed as JSON, so err must hold nothing but the error object.
    const auto json = nlohmann::json::parse(err.str());
    EXPECT_EQ(json["error"]["status"], "0x80004005");
    EXPECT_EQ(json["error"]["source"], db.ErrorSource());
    // The table's name (PostgreSQL reports it in lower case).
    EXPECT_NE(automation::LowerAscii(json["error"]["description"].get<std::string>()).find("t_missing"),
              std::string::npos)
        << err.str();
}

}  // namespace
}  // namespace ado
