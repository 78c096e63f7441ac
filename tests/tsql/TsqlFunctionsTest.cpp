/*
 * Runs each listed SQLite expression in its own TestDatabase and compares the single cell it
 * returns with the expected text. A second suite runs expressions that must throw and checks that
 * the runtime_error's message contains the expected server text. Expected values are written as
 * the database renders them: numbers bare, text in single quotes, blobs as x'…', and null as NULL.
 */
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "ado/sqlite/TsqlFunctions.h"

namespace tsql::test {
namespace {

struct Call {
    const char* sql;  // a SQLite expression
    // The cell as rendered text, so "'01.02'" is a text result and "3" an integer; the two must
    // match exactly.
    const char* value;
};

// gtest builds a new fixture for each parameter, so every case runs against a fresh db_ with
// nothing left over from earlier cases.
class TsqlFunctions : public ::testing::TestWithParam<Call> {
  protected:
    TestDatabase db_;
};

TEST_P(TsqlFunctions, HaveTheServersMeaning) {
    // The "SELECT " prefix lets each case be a bare expression; comparisons such as "a = b" come
    // back as 1 or 0.
    auto rows = db_.Rows(std::string("SELECT ") + GetParam().sql);
    // ASSERT rather than EXPECT, so a wrong row count stops the case before rows[0] is indexed.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], GetParam().value) << GetParam().sql;
}

// Positions are 1-based and count characters, not bytes. charindex('.', '01.02.003', 4) starts at
// the 4th character, passes the dot at 3 and finds the one at 6. len drops trailing spaces only:
// 'abc  ' gives 3, '  abc' gives 5. datalength counts bytes: 7 gives 4, but 5000000000 needs 8.
// tsql_substring('abc', -1, 3) covers positions -1 to 1, and only position 1 exists, so it gives
// 'a'. Integer division truncates toward zero (-7/2 gives -3), and the remainder keeps the
// dividend's sign.
INSTANTIATE_TEST_SUITE_P(
    Calls, TsqlFunctions,
    ::testing::Values(
        Call{"charindex('.', '01.02.003')", "3"}, Call{"charindex('x', 'abc')", "0"},
        Call{"charindex('B', 'abc')", "2"},  // the default collation ignores case
        Call{"charindex('.', '01.02.003', 4)", "6"}, Call{"charindex('', 'abc')", "0"},
        Call{"charindex('项', '自定义项目')", "4"}, Call{"charindex(NULL, 'abc')", "NULL"},
        Call{"reverse('01.02.003')", "'300.20.10'"}, Call{"reverse('字符')", "'符字'"},
        Call{"reverse('')", "''"}, Call{"len('abc  ')", "3"}, Call{"len('  abc')", "5"}, Call{"len('')", "0"},
        Call{"len('字符 ')", "2"}, Call{"len(12345)", "5"}, Call{"len(NULL)", "NULL"},
        Call{"datalength('abc  ')", "5"}, Call{"datalength(x'000102')", "3"},
        Call{"datalength('字符', 2)", "4"}, Call{"datalength(7)", "4"}, Call{"datalength(5000000000)", "8"},
        Call{"datalength(NULL)", "NULL"}, Call{"tsql_substring('01.02.003', 1, 5)", "'01.02'"},
        Call{"tsql_substring('abc', 0, 2)", "'a'"}, Call{"tsql_substring('abc', -1, 3)", "'a'"},
        Call{"tsql_substring('abc', 2, 10)", "'bc'"}, Call{"tsql_substring('abc', 5, 1)", "''"},
        Call{"tsql_substring('自定义项目', 2, 2)", "'定义'"},
        Call{"tsql_substring(x'01020304', 2, 2)", "x'0203'"},
        Call{"tsql_datetime('2024/3/31')", "'2024-03-31 00:00:00'"},
        Call{"tsql_datetime('2024-03-31 13:45:10')", "'2024-03-31 13:45:10'"},
        Call{"tsql_datetime(0)", "'1900-01-01 00:00:00'"}, Call{"tsql_datetime(NULL)", "NULL"},
        Call{"tsql_divide(7, 2)", "3"}, Call{"tsql_divide(-7, 2)", "-3"}, Call{"tsql_divide(7.0, 2)", "3.5"},
        Call{"tsql_divide('9', 2)", "4"}, Call{"tsql_divide(NULL, 0)", "NULL"},
        Call{"tsql_modulo(-7, 2)", "-1"}, Call{"tsql_modulo(7.5, 2)", "1.5"},
        Call{"tsql_add('a', 'b')", "'ab'"}, Call{"tsql_add(1, 2)", "3"}, Call{"tsql_add('1', 2)", "3"},
        Call{"tsql_add(1.5, 2)", "3.5"}, Call{"tsql_add('a', NULL)", "NULL"},
        // ^ converts its operands as | and & do: text to its number, a real truncated.
        Call{"tsql_xor(6, 3)", "5"}, Call{"tsql_xor(-1, 5)", "-6"}, Call{"tsql_xor('12', 5)", "9"},
        Call{"tsql_xor(7.9, 1)", "6"}, Call{"tsql_xor(NULL, 1)", "NULL"}, Call{"tsql_xor(1, NULL)", "NULL"},
        Call{"tsql_like('Machines', 'mach%')", "1"}, Call{"tsql_like('abc', 'a_c')", "1"},
        Call{"tsql_like('abc', 'a[a-c]c')", "1"}, Call{"tsql_like('adc', 'a[a-c]c')", "0"},
        Call{"tsql_like('adc', 'a[^a-c]c')", "1"}, Call{"tsql_like('a%c', 'a[%]c')", "1"},
        Call{"tsql_like('abc', 'a[%]c')", "0"}, Call{"tsql_like('a_c', 'a!_c', '!')", "1"},
        Call{"tsql_like('abc', 'a!_c', '!')", "0"}, Call{"tsql_like('[x', '[x')", "1"},
        Call{"tsql_like('字符串', '字%')", "1"}, Call{"tsql_like(NULL, '%')", "NULL"},
        Call{"tsql_object_number('T_FaGroup') = tsql_object_number('t_fagroup')", "1"},
        Call{"tsql_object_number('T_FaGroup') > 0", "1"},
        Call{"tsql_object_number('T_FaGroup') <> tsql_object_number('T_FaGroupItem')", "1"}));

// A failing case: the expression, and a fragment that the error text must contain.
struct Failing {
    const char* sql;
    const char* message;
};

class TsqlFunctionErrors : public ::testing::TestWithParam<Failing> {
  protected:
    TestDatabase db_;
};

TEST_P(TsqlFunctionErrors, RaiseTheServersMessage) {
    try {
        db_.Rows(std::string("SELECT ") + GetParam().sql);
        // Reached only when Rows returned without throwing; FAIL() records the failure and
        // returns, naming the expression.
        FAIL() << GetParam().sql;
    } catch (const std::runtime_error& e) {
        // A substring match, so a case gives only the fixed start of a longer server message.
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// Covers integer and real division by zero, modulo by zero, a negative substring length,
// unparseable date text, and non-numeric text used in addition.
INSTANTIATE_TEST_SUITE_P(
    Calls, TsqlFunctionErrors,
    ::testing::Values(
        Failing{"tsql_divide(1, 0)", "Divide by zero error encountered."},
        Failing{"tsql_divide(1.5, 0.0)", "Divide by zero error encountered."},
        Failing{"tsql_modulo(7, 0)", "Divide by zero error encountered."},
        Failing{"tsql_substring('abc', 1, -1)", "Invalid length parameter"},
        Failing{"tsql_datetime('no date')", "Conversion failed when converting date and/or time"},
        Failing{"tsql_add('abc', 1)", "Conversion failed when converting the varchar value 'abc'"}));

}  // namespace
}  // namespace tsql::test
