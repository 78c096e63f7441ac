// The PostgreSQL rendering of T-SQL, text for text (no server needed): the forms that carry the
// server's meaning where PostgreSQL's own would differ.
#include <gtest/gtest.h>

#include "MemoryCatalog.h"
#include "ado/tsql/SyntaxError.h"
#include "ado/tsql/Translator.h"

namespace {

using namespace tsql;

test::MemoryCatalog Catalog() {
    test::MemoryCatalog c;
    c.Add("T_Group", {{"FID", "int"}, {"FName", "varchar(10)"}, {"FDate", "datetime"}, {"FFlag", "bit"}});
    c.Add("T_Item", {{"FID", "int identity"}, {"FGroupID", "int"}, {"FCode", "varchar(10)"}});
    return c;
}

std::string Text(const Program& p, std::size_t step = 0) {
    return std::get<SqlStep>(p.steps.at(step).action).text;
}

struct Case {
    const char* tsql;
    const char* rendered;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.tsql;
}

class PgRendering : public ::testing::TestWithParam<Case> {};

TEST_P(PgRendering, KeepsTheServersMeaning) {
    const auto catalog = Catalog();
    const Program p = Translator::TranslateUncached(GetParam().tsql, Dialect::PostgreSQL, catalog);
    EXPECT_EQ(Text(p), GetParam().rendered);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, PgRendering,
    ::testing::Values(
        // Names in lower case, text compared without regard to case, parameters numbered.
        Case{"select FName from T_Group where FName = ? and FID = 1",
             "SELECT \"fname\" AS \"fname\" FROM \"t_group\" WHERE ((\"fname\" = $1 COLLATE tsql_ci) AND "
             "(\"fid\" = 1))"},
        // Nulls sort first, as on the server.
        Case{"select FID from T_Group order by FName desc, FID",
             "SELECT \"fid\" AS \"fid\" FROM \"t_group\" ORDER BY \"fname\" DESC NULLS LAST, \"fid\" NULLS "
             "FIRST"},
        // LIKE: ILIKE with no escape character; a [ ] class as a regular expression.
        Case{"select FID from T_Group where FName like 'a\\_%'",
             "SELECT \"fid\" AS \"fid\" FROM \"t_group\" WHERE (CAST(\"fname\" AS text) COLLATE \"default\" "
             "ILIKE "
             "'a\\_%' ESCAPE '')"},
        Case{"select FID from T_Group where FName like '[a-c]_x%'",
             "SELECT \"fid\" AS \"fid\" FROM \"t_group\" WHERE (CAST(\"fname\" AS text) COLLATE \"default\" "
             "~* "
             "'^[a-c].x.*$')"},
        // ISNULL converts its second argument to the first's type.
        Case{"select isnull(FID, '') from T_Group", "SELECT coalesce(\"fid\", 0) FROM \"t_group\""},
        Case{"select isnull(FName, 'abcdefghijklm') from T_Group",
             "SELECT coalesce(\"fname\", 'abcdefghij') FROM \"t_group\""},
        // A date literal meets a datetime as a timestamp; a bit compares as a number.
        Case{"select FID from T_Group where FDate >= '2024-03-15' and FFlag = 1",
             "SELECT \"fid\" AS \"fid\" FROM \"t_group\" WHERE ((\"fdate\" >= CAST('2024-03-15 00:00:00' AS "
             "timestamp)) AND (\"fflag\" = 1))"},
        // DELETE b FROM: the rows of the table that b names, by their address.
        Case{"delete b from T_Group a, T_Item b where a.FID = b.FGroupID",
             "DELETE FROM \"t_item\" WHERE ctid IN (SELECT \"b\".ctid FROM \"t_group\" AS \"a\", \"t_item\" "
             "AS \"b\" "
             "WHERE (\"a\".\"fid\" = \"b\".\"fgroupid\"))"},
        // ALTER COLUMN converts the values as the server does ('' is 0 for an integer).
        Case{"alter table T_Item alter column FCode int",
             "ALTER TABLE \"t_item\" ALTER COLUMN \"fcode\" TYPE integer USING CAST(CASE WHEN "
             "btrim(\"fcode\") = '' "
             "THEN '0' ELSE btrim(\"fcode\") END AS integer), ALTER COLUMN \"fcode\" DROP NOT NULL"}));

TEST(PgRendering, SelectIntoKeepsTheDeclaredSpelling) {
    const auto catalog = Catalog();
    const Program p = Translator::TranslateUncached("select FID, FName into T_Copy from T_Group",
                                                    Dialect::PostgreSQL, catalog);
    ASSERT_EQ(p.steps.size(), 5u);
    EXPECT_EQ(Text(p, 0), "CREATE TABLE \"t_copy\" (\"fid\" integer, \"fname\" varchar(10) COLLATE tsql_ci)");
    EXPECT_EQ(Text(p, 1), "COMMENT ON TABLE \"t_copy\" IS 'T_Copy'");
    EXPECT_EQ(Text(p, 2), "COMMENT ON COLUMN \"t_copy\".\"fid\" IS 'FID'");
    EXPECT_EQ(Text(p, 4),
              "INSERT INTO \"t_copy\" (\"fid\", \"fname\") SELECT \"fid\" AS \"fid\", \"fname\" AS \"fname\" "
              "FROM \"t_group\"");
}

}  // namespace
