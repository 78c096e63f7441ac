// The PostgreSQL rendering of T-SQL, text for text (no server needed): the forms that carry the
// server's meaning where PostgreSQL's own would differ.
#include <gtest/gtest.h>

#include "MemoryCatalog.h"
#include "ScratchDatabase.h"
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
    // The statement itself is the last step; ALTER COLUMN declares its conversion helper first.
    EXPECT_EQ(Text(p, p.steps.size() - 1), GetParam().rendered);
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
        // ^ and CONVERT to bit write their operand once.
        Case{"select FID ^ 3 ^ FID from T_Group", "SELECT ((\"fid\" # 3) # \"fid\") FROM \"t_group\""},
        Case{"select convert(bit, cast(FName as bit)) from T_Group",
             "SELECT CAST((CAST((CAST(\"fname\" AS integer) <> 0) AS integer) <> 0) AS integer) FROM "
             "\"t_group\""},
        // DELETE b FROM: the rows of the table that b names, by their address.
        Case{"delete b from T_Group a, T_Item b where a.FID = b.FGroupID",
             "DELETE FROM \"t_item\" WHERE ctid IN (SELECT \"b\".ctid FROM \"t_group\" AS \"a\", \"t_item\" "
             "AS \"b\" "
             "WHERE (\"a\".\"fid\" = \"b\".\"fgroupid\"))"},
        // ALTER COLUMN converts the values as the server does: '' is 0 for an integer, a value that is
        // no number or does not fit fails the statement naming it.
        Case{"alter table T_Item alter column FCode int",
             "ALTER TABLE \"t_item\" ALTER COLUMN \"fcode\" TYPE integer USING CASE WHEN \"fcode\" IS "
             "NULL THEN NULL WHEN (btrim(CAST(\"fcode\" AS text)) COLLATE \"default\") = '' THEN "
             "CAST(0 AS integer) WHEN (btrim(CAST(\"fcode\" AS text)) COLLATE \"default\") !~ "
             "'^[+-]?[0-9]+$' THEN pg_temp.tsql_conversion_failed('22P02', 'Conversion failed when "
             "converting the value ''' || CAST(\"fcode\" AS text) || ''' to data type int (column "
             "''FCode'' of table ''T_Item'').', CAST(NULL AS integer)) WHEN "
             "CAST((btrim(CAST(\"fcode\" AS text)) COLLATE \"default\") AS numeric) < -2147483648 OR "
             "CAST((btrim(CAST(\"fcode\" AS text)) COLLATE \"default\") AS numeric) > 2147483647 THEN "
             "pg_temp.tsql_conversion_failed('22003', 'Arithmetic overflow error converting the value "
             "''' || CAST(\"fcode\" AS text) || ''' to data type int (column ''FCode'' of table "
             "''T_Item'').', CAST(NULL AS integer)) ELSE CAST(CAST((btrim(CAST(\"fcode\" AS text)) "
             "COLLATE \"default\") AS numeric) AS integer) END, ALTER COLUMN \"fcode\" DROP NOT NULL"}));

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

// Forms nested into themselves run on the server with the results of the plain form (the SQL of
// each is written once per level; its length is checked beside the SQLite rendering's).
class PgNestedResults : public ::testing::Test {
  protected:
    void SetUp() override {
        PG_REQUIRE_SERVER();
        db = std::make_unique<testsupport::ScratchDatabase>(testsupport::Backend::PostgreSQL);
        db->Native(
            "CREATE TABLE t (id integer, a integer, b varchar(20) COLLATE tsql_ci);"
            "INSERT INTO t VALUES (1, 1, '0'), (2, 0, '12'), (3, NULL, NULL), (4, -3, ' 7')");
    }
    // `expression` of every row of T.
    std::vector<std::string> Column(const std::string& expression) {
        return Fetch("SELECT " + expression + " FROM T ORDER BY id");
    }
    // The ids of the rows of T where `condition` holds.
    std::vector<std::string> Ids(const std::string& condition) {
        return Fetch("SELECT id FROM T WHERE " + condition + " ORDER BY id");
    }
    std::vector<std::string> Fetch(const std::string& tsql) {
        std::vector<std::string> values;
        auto rs = db->Open()->Execute(tsql);
        for (; !rs->Eof(); rs->MoveNext()) {
            const automation::Variant& v = rs->Fields()->Item(automation::Variant(std::int32_t{0}))->Value();
            values.push_back(v.IsNull() ? "NULL" : v.ToString());
        }
        return values;
    }
    std::unique_ptr<testsupport::ScratchDatabase> db;
};

// `form` with its X replaced by `inner`, `depth` times over, around `leaf`.
std::string Nested(std::string_view form, std::string_view leaf, int depth) {
    std::string e(leaf);
    const std::size_t x = form.find('X');
    for (int i = 0; i < depth; ++i) e = std::string(form.substr(0, x)) + e + std::string(form.substr(x + 1));
    return e;
}

using Values = std::vector<std::string>;

TEST_F(PgNestedResults, ExclusiveOrIsThatOfTheServer) {
    EXPECT_EQ(Column("a ^ 6"), (Values{"7", "6", "NULL", "-5"}));
    EXPECT_EQ(Column(Nested("X ^ 6", "a", 16)), (Values{"1", "0", "NULL", "-3"}));
    EXPECT_EQ(Column(Nested("5 ^ (X)", "a", 17)), (Values{"4", "5", "NULL", "-8"}));
    EXPECT_EQ(Column(Nested("X ^ b", "a", 3)), (Values{"1", "12", "NULL", "-6"}));
}

// A bit column comes back as a Boolean.
TEST_F(PgNestedResults, BitIsOneUnlessZeroAndNullForNull) {
    for (const char* form : {"CONVERT(bit, X)", "CAST(X AS bit)"}) {
        EXPECT_EQ(Column(Nested(form, "a", 1)), (Values{"True", "False", "NULL", "True"})) << form;
        EXPECT_EQ(Column(Nested(form, "a", 16)), (Values{"True", "False", "NULL", "True"})) << form;
        EXPECT_EQ(Column(Nested(form, "b", 16)), (Values{"False", "True", "NULL", "True"})) << form;
    }
    EXPECT_EQ(Column("CONVERT(bit, 2.5) + CONVERT(bit, '0')"), (Values{"True", "True", "True", "True"}));
}

TEST_F(PgNestedResults, DeepFormsKeepTheirMeaning) {
    EXPECT_EQ(Column(Nested("-(X)", "a", 17)), (Values{"-1", "0", "NULL", "3"}));
    EXPECT_EQ(Column(Nested("CASE WHEN X = 1 THEN 1 ELSE 0 END", "a", 16)), (Values{"1", "0", "0", "0"}));
    EXPECT_EQ(Column(Nested("isnull(X, 5)", "a", 64)), (Values{"1", "0", "5", "-3"}));
    EXPECT_EQ(Column(Nested("X + 1", "a", 64)), (Values{"65", "64", "NULL", "61"}));
    EXPECT_EQ(Column(Nested("abs(X) - 1", "a", 8)), (Values{"-1", "0", "NULL", "-1"}));
}

TEST_F(PgNestedResults, LongRunsOfConditionsRun) {
    std::string any = "a = 100", all = "a > -100";
    for (int i = 1; i <= 500; ++i) {
        any += " OR a = " + std::to_string(100 + i);
        all += " AND a > " + std::to_string(-100 + i / 6);
    }
    EXPECT_EQ(Ids(any + " OR a = 0"), Values{"2"});
    EXPECT_EQ(Ids(all), (Values{"1", "2", "4"}));
}

}  // namespace
