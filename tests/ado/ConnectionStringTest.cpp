#include <gtest/gtest.h>

#include "ado/AdoError.h"
#include "ado/ConnectionString.h"
#include "automation/ComError.h"

namespace ado {
namespace {

struct PairCase {
    const char* text;
    const char* key;
    const char* expected;  // nullptr: absent
};

class ConnectionStringPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(ConnectionStringPairs, FindsTheValue) {
    const PairCase& c = GetParam();
    auto cs = ConnectionString::Parse(c.text);
    auto value = cs.Find(c.key);
    if (c.expected) {
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(*value, c.expected) << c.text;
    } else {
        EXPECT_FALSE(value.has_value()) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionStringPairs,
    ::testing::Values(PairCase{"Provider=SQLite;Data Source=/tmp/a.db", "data source", "/tmp/a.db"},
                      PairCase{"Provider=SQLite;Data Source=/tmp/a.db", "PROVIDER", "SQLite"},
                      PairCase{"  provider = SQLite ;  DATA SOURCE =  /x/y.db  ;", "Data Source", "/x/y.db"},
                      PairCase{"Data Source={/tmp/a;b.db};Provider=SQLite", "data source", "/tmp/a;b.db"},
                      PairCase{"Data Source=\"/tmp/c;d.db\"", "data source", "/tmp/c;d.db"},
                      PairCase{"Data Source='q;r'", "data source", "q;r"},
                      PairCase{"Data Source=a;Data Source=b", "data source", "b"},
                      PairCase{"Provider=SQLite;;", "provider", "SQLite"},
                      PairCase{"Provider=SQLite", "data source", nullptr},
                      PairCase{"Password=", "password", ""}));

TEST(ConnectionStringTest, MalformedTextRaisesInvalidArgument) {
    for (const char* text : {"Data Source={/tmp/a.db", "Provider", "=SQLite", "Data Source=\"x", "A={b}c"}) {
        try {
            ConnectionString::Parse(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const automation::ComError& e) {
            EXPECT_EQ(e.Number(), adErrInvalidArgument) << text;
            EXPECT_NE(e.Description().find(text), std::string::npos) << e.Description();
        }
    }
}

TEST(ConnectionStringTest, SpellingsOfTheSamePairsShareOneKey) {
    auto a = ConnectionString::Parse("Provider=SQLite;Data Source=/tmp/x.db");
    auto b = ConnectionString::Parse(" provider = SQLite ; DATA SOURCE = {/tmp/x.db} ; ");
    auto c = ConnectionString::Parse("Provider=SQLite;Data Source=/tmp/X.db");
    EXPECT_EQ(a.Key(), b.Key());
    EXPECT_NE(a.Key(), c.Key());  // values keep their case: file names differ
    EXPECT_EQ(b.Text(), " provider = SQLite ; DATA SOURCE = {/tmp/x.db} ; ");
}

}  // namespace
}  // namespace ado
