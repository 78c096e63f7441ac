// Every operator, conversion and function, nested into itself 8, 16 and 64 times, renders on both
// backends to SQL within a constant factor of the T-SQL's length: no form writes its operand twice,
// which would double the SQL at every level. A few of them run on SQLite with the results of the
// plain form, and so do long runs of conditions.
#include <gtest/gtest.h>

#include <string>

#include "MemoryCatalog.h"
#include "TestDatabase.h"
#include "ado/tsql/Parser.h"
#include "ado/tsql/PostgresRenderer.h"
#include "ado/tsql/SqliteRenderer.h"

namespace tsql::test {
namespace {

// The most bytes of SQL per byte of T-SQL that any form may render to (ROUND to tens on SQLite,
// "round(X, -1)", writes about five).
constexpr std::size_t kFactor = 6;
// What the statement around the expression adds at most ("SELECT ", " FROM T", names quoted).
constexpr std::size_t kStatement = 40;

// The one table that every form's leaf names, built once on the first call and shared by all the
// tests in this file.
const MemoryCatalog& Catalog() {
    static const MemoryCatalog c = [] {
        MemoryCatalog m;
        m.Add("T", {{"id", "int"}, {"a", "int"}, {"b", "varchar(20)"}, {"d", "datetime"}});
        return m;
    }();
    return c;
}

// `form` with its X replaced by `inner`, `depth` times over, around `leaf`.
std::string Nested(std::string_view form, std::string_view leaf, int depth) {
    // Wraps the leaf from the inside out, splicing at the first X. For example, Nested("X + 1",
    // "a", 2) gives "a + 1" and then "a + 1 + 1". The text therefore grows by the form's length
    // less one per level.
    std::string e(leaf);
    const std::size_t x = form.find('X');
    for (int i = 0; i < depth; ++i) e = std::string(form.substr(0, x)) + e + std::string(form.substr(x + 1));
    return e;
}

// Expects the first step to be an SqlStep; std::get throws otherwise.
std::string FirstText(const Program& p) {
    return std::get<SqlStep>(p.steps.front().action).text;
}

struct Form {
    const char* form;  // an expression with one X where the nested expression goes
    const char* leaf;  // the innermost expression: a column of T
};

// Lets gtest print a case as its form in failure messages.
void PrintTo(const Form& f, std::ostream* os) {
    *os << f.form;
}

class NestedForms : public ::testing::TestWithParam<Form> {};

// The bound is linear in the text. At depth 8, "X + 1" around a makes "SELECT a" plus eight " + 1"
// plus " FROM T", 47 bytes, allowing 6 * 47 + 40 = 322 bytes. A form that wrote its operand twice
// would grow as 2^depth and break the bound by depth 64 at the latest.
TEST_P(NestedForms, RenderWithinAConstantFactorOfTheirLength) {
    for (int depth : {8, 16, 64}) {
        const std::string text = "SELECT " + Nested(GetParam().form, GetParam().leaf, depth) + " FROM T";
        const ast::Batch batch = Parse(text);
        const std::string sqlite = FirstText(SqliteRenderer().Render(batch, text, Catalog()));
        const std::string pg = FirstText(PostgresRenderer().Render(batch, text, Catalog()));
        EXPECT_LE(sqlite.size(), kFactor * text.size() + kStatement) << "depth " << depth << ": " << sqlite;
        EXPECT_LE(pg.size(), kFactor * text.size() + kStatement) << "depth " << depth << ": " << pg;
    }
}

// Both sides of each operator are nested, along with NULL, a parameter and a string column as the
// other operand.
INSTANTIATE_TEST_SUITE_P(Arithmetic, NestedForms,
                         ::testing::Values(Form{"X + 1", "a"}, Form{"1 + (X)", "a"}, Form{"X - a", "a"},
                                           Form{"2 * (X)", "a"}, Form{"X * 2", "a"}, Form{"X / 3", "a"},
                                           Form{"7 / (X)", "a"}, Form{"X % 5", "a"}, Form{"X / 2.5", "a"},
                                           Form{"-(X)", "a"}, Form{"- X", "a"}, Form{"+(X)", "a"},
                                           Form{"X + NULL", "a"}, Form{"? + (X)", "a"}, Form{"X + b", "a"}));

INSTANTIATE_TEST_SUITE_P(Bitwise, NestedForms,
                         ::testing::Values(Form{"X ^ 3", "a"}, Form{"3 ^ (X)", "a"}, Form{"X & 6", "a"},
                                           Form{"6 & (X)", "a"}, Form{"X | 1", "a"}, Form{"~(X)", "a"},
                                           Form{"~ X", "a"}));

INSTANTIATE_TEST_SUITE_P(Conditions, NestedForms,
                         ::testing::Values(Form{"CASE WHEN X = 1 THEN 1 ELSE 0 END", "a"},
                                           Form{"CASE WHEN X <> b THEN 1 ELSE 0 END", "a"},
                                           Form{"CASE WHEN X < 1 THEN 1 ELSE 0 END", "a"},
                                           Form{"CASE WHEN 1 >= X THEN 1 ELSE 0 END", "a"},
                                           Form{"CASE WHEN a = 1 AND X > 0 THEN 1 ELSE 0 END", "a"},
                                           Form{"CASE WHEN NOT X > 0 OR a = 2 THEN 1 ELSE 0 END", "a"},
                                           Form{"CASE WHEN X IN (1, 2, '3') THEN 1 ELSE 0 END", "a"},
                                           Form{"CASE WHEN X NOT BETWEEN 0 AND '5' THEN 1 ELSE 0 END", "a"},
                                           Form{"CASE WHEN X IS NULL THEN 0 ELSE 1 END", "a"},
                                           Form{"CASE X WHEN 1 THEN 2 WHEN 3 THEN 4 ELSE 5 END", "a"},
                                           Form{"CASE WHEN X LIKE 'a%' THEN b ELSE 'z' END", "b"},
                                           Form{"CASE WHEN X NOT LIKE '[ab]%' THEN b ELSE 'z' END", "b"},
                                           Form{"CASE WHEN b LIKE X THEN b ELSE 'z' END", "b"},
                                           Form{"CASE WHEN X = d THEN d ELSE '2024-01-02' END", "d"}));

// Leaves alternate between the int column a and the varchar column b, so each target type is
// rendered from both kinds of source.
INSTANTIATE_TEST_SUITE_P(
    Conversions, NestedForms,
    ::testing::Values(Form{"CONVERT(bit, X)", "a"}, Form{"CAST(X AS bit)", "b"},
                      Form{"CONVERT(tinyint, X)", "b"}, Form{"CONVERT(smallint, X)", "a"},
                      Form{"CAST(X AS int)", "b"}, Form{"CONVERT(bigint, X)", "a"},
                      Form{"CONVERT(decimal(18,2), X)", "b"}, Form{"CAST(X AS numeric(10,3))", "a"},
                      Form{"CONVERT(money, X)", "a"}, Form{"CONVERT(smallmoney, X)", "b"},
                      Form{"CAST(X AS float)", "a"}, Form{"CONVERT(real, X)", "b"},
                      Form{"CONVERT(varchar(10), X)", "a"}, Form{"CAST(X AS nvarchar(10))", "b"},
                      Form{"CONVERT(char(5), X)", "a"}, Form{"CONVERT(nchar(5), X)", "b"},
                      Form{"CAST(X AS varchar(max))", "a"}, Form{"CONVERT(datetime, X)", "b"},
                      Form{"CAST(X AS smalldatetime)", "a"}, Form{"CONVERT(varbinary(10), X)", "b"},
                      Form{"CAST(X AS binary(4))", "a"}));

// Some forms put X in a later argument (isnull's default, charindex's subject, substring's start),
// so nesting passes through those positions too.
INSTANTIATE_TEST_SUITE_P(Functions, NestedForms,
                         ::testing::Values(Form{"isnull(X, 0)", "a"}, Form{"isnull(b, X)", "b"},
                                           Form{"isnull(X, 'abc')", "b"}, Form{"abs(X)", "a"},
                                           Form{"round(X, 2)", "a"}, Form{"round(X, -1)", "a"},
                                           Form{"charindex('1', X)", "a"}, Form{"charindex(X, b, 2)", "b"},
                                           Form{"reverse(X)", "b"}, Form{"substring(X, 2, 3)", "b"},
                                           Form{"substring(b, X, 3)", "a"}, Form{"len(X)", "b"},
                                           Form{"datalength(X)", "b"}, Form{"upper(X)", "b"},
                                           Form{"lower(X)", "a"}, Form{"ltrim(X)", "b"},
                                           Form{"rtrim(X)", "a"}, Form{"X + 'x'", "b"}));

// ---- the same results as the plain form ----------------------------------------------------------

class NestedResults : public ::testing::Test {
  protected:
    // Rows in id order hold a = 1, 0, NULL, -3 and b = '0', '12', NULL, ' 7', with d always NULL.
    // Each expected vector lists the results for ids 1 to 4 in that order.
    void SetUp() override {
        db_.Script(
            "CREATE TABLE T (id int, a int, b varchar(20), d datetime);"
            "INSERT INTO T VALUES (1, 1, '0', NULL), (2, 0, '12', NULL), (3, NULL, NULL, NULL), (4, -3, ' "
            "7', "
            "NULL)");
    }
    // Ordering by id keeps the rows aligned with the expectations. A NULL result is compared as
    // the text "NULL".
    std::vector<std::string> Column(const std::string& expression) {
        std::vector<std::string> values;
        for (const auto& row : db_.Query("SELECT " + expression + " FROM T ORDER BY id").rows)
            values.push_back(row.at(0));
        return values;
    }
    TestDatabase db_;
};

using Values = std::vector<std::string>;

// XOR on two's complement: -3 ^ 6 = -5. Sixteen levels of ^ 6 cancel back to a. Seventeen levels
// of 5 ^ (X) leave 5 ^ a, so -3 gives -8. Three levels of ^ b leave a ^ b with b read as 0, 12 and
// 7, so -3 ^ 7 = -6.
TEST_F(NestedResults, ExclusiveOrIsThatOfTheServer) {
    EXPECT_EQ(Column("a ^ 6"), (Values{"7", "6", "NULL", "-5"}));
    EXPECT_EQ(Column(Nested("X ^ 6", "a", 16)), (Values{"1", "0", "NULL", "-3"}));
    EXPECT_EQ(Column(Nested("5 ^ (X)", "a", 17)), (Values{"4", "5", "NULL", "-8"}));
    EXPECT_EQ(Column(Nested("X ^ b", "a", 3)), (Values{"1", "12", "NULL", "-6"}));
}

// The bit of a bit is the same bit, so 16 levels match one. From b, '0' gives 0, while '12' and '
// 7' give 1.
TEST_F(NestedResults, BitIsOneUnlessZeroAndNullForNull) {
    for (const char* form : {"CONVERT(bit, X)", "CAST(X AS bit)"}) {
        EXPECT_EQ(Column(Nested(form, "a", 1)), (Values{"1", "0", "NULL", "1"})) << form;
        EXPECT_EQ(Column(Nested(form, "a", 16)), (Values{"1", "0", "NULL", "1"})) << form;
        EXPECT_EQ(Column(Nested(form, "b", 16)), (Values{"0", "1", "NULL", "1"})) << form;
    }
    // A NULL bit makes the whole sum NULL. Without it, 2.5 gives 1 and '0' gives 0, so every row
    // sums to 1.
    EXPECT_EQ(Column("CONVERT(bit, 2.5) + CONVERT(bit, '0') + CONVERT(bit, NULL)"),
              (Values{"NULL", "NULL", "NULL", "NULL"}));
    EXPECT_EQ(Column("CONVERT(bit, 2.5) + CONVERT(bit, '0')"), (Values{"1", "1", "1", "1"}));
}

// Seventeen negations leave -a. The CASE maps a = 1 to 1 and anything else, NULL included, to 0,
// and then keeps 1 and 0 at each further level.
TEST_F(NestedResults, DeepFormsKeepTheirMeaning) {
    EXPECT_EQ(Column(Nested("-(X)", "a", 17)), (Values{"-1", "0", "NULL", "3"}));
    EXPECT_EQ(Column(Nested("CASE WHEN X = 1 THEN 1 ELSE 0 END", "a", 16)), (Values{"1", "0", "0", "0"}));
    // SQLite's own parser takes calls nested some 30 deep (and brackets some 90 deep), no more.
    EXPECT_EQ(Column(Nested("isnull(X, 5)", "a", 16)), (Values{"1", "0", "5", "-3"}));
    // Sixty-four additions give a + 64, so 1 becomes 65 and -3 becomes 61.
    EXPECT_EQ(Column(Nested("X + 1", "a", 64)), (Values{"65", "64", "NULL", "61"}));
    // abs(X) - 1 falls into the cycle 0, -1 after one step. For a = -3 the run is 2, 1, 0, -1, 0,
    // -1, 0, -1, ending at -1 after 8 steps.
    EXPECT_EQ(Column(Nested("abs(X) - 1", "a", 8)), (Values{"-1", "0", "NULL", "-1"}));
}

// A run of AND or OR is written in one pair of brackets: SQLite's parser takes a few hundred
// conditions of a caller's filter.
TEST_F(NestedResults, LongRunsOfConditionsRun) {
    // The 500 OR terms test 101 to 600 and match nothing, so only the final a = 0 selects id 2.
    // The AND thresholds rise to -100 + 500 / 6 = -17, which keeps a of 1, 0 and -3 and drops the
    // NULL row, giving ids 1, 2 and 4.
    std::string any = "SELECT id FROM T WHERE a = 100", all = "SELECT id FROM T WHERE a > -100";
    for (int i = 1; i <= 500; ++i) {
        any += " OR a = " + std::to_string(100 + i);
        all += " AND a > " + std::to_string(-100 + i / 6);
    }
    any += " OR a = 0 ORDER BY id";
    all += " ORDER BY id";
    EXPECT_EQ(db_.Query(any).rows, (std::vector<std::vector<std::string>>{{"2"}}));
    EXPECT_EQ(db_.Query(all).rows, (std::vector<std::vector<std::string>>{{"1"}, {"2"}, {"4"}}));
}

}  // namespace
}  // namespace tsql::test
