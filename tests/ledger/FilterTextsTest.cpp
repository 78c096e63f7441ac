// Conditions, conjunctions and sort terms from stored filter-scheme rows: their texts per operator,
// field kind and caller language, what they select when run on the demo company, and the refusal
// of texts that could change the caller's statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallerDataSource.h"
#include "ComponentCalls.h"
#include "CustomItemTables.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "carditem/MaintenanceCommands.h"
#include "ledger/FilterTexts.h"

using automation::ComError;
using automation::Variant;

namespace {

// One stored filter row: opening brackets, operator word, compared value and closing brackets.
// Each is a Variant so a test can store Null in any column.
struct Row {
    Variant left, op, value, right;
};

class FilterTextsTest : public carditemtest::DemoCompanyTest {
  protected:
    // Adds the table holding the single row each condition is read from, and a target table for
    // the contains tests, on top of the demo company.
    void SetUp() override {
        DemoCompanyTest::SetUp();
        db->Declare(
            "CREATE TABLE t_FilterRow (FLeft varchar(20) NULL, FOprator varchar(20) NULL, FValue varchar(80) "
            "NULL, "
            "FRight varchar(20) NULL)");
        db->Declare("CREATE TABLE t_FilterTarget (FID int NOT NULL, FName varchar(40) NULL)");
    }

    // The condition of a stored filter row for the caller's language.
    std::string Condition(const std::string& field, const Row& row, std::int32_t kind,
                          const std::string& language = "CHS") const {
        const auto connection = db->Open();
        // Each call replaces the stored row. The four values go in as varchar parameters, so
        // quotes and Null reach the table unchanged. A recordset over that row is then handed to
        // GetFilterCondition with a data source for the given language.
        connection->Execute("delete from t_FilterRow");
        auto insert = dozud::NewTextCommand(connection);
        insert->SetCommandText(
            "insert into t_FilterRow (FLeft, FOprator, FValue, FRight) values (?, ?, ?, ?)");
        for (const Variant& value : {row.left, row.op, row.value, row.right})
            dozud::AppendInput(*insert, ado::adVarChar, value);
        insert->Execute();
        auto rs = ado::Recordset::New();
        rs->Open(Variant("select * from t_FilterRow"), Variant(connection));
        return dozud::GetFilterCondition(field, *rs, kind, ledgertest::CallerDataSource(Dsn(language)));
    }
    std::string Conjunction(const std::string& word, const std::string& language = "CHS") const {
        return dozud::GetFilterConjunction(word, ledgertest::CallerDataSource(Dsn(language)));
    }
    std::vector<std::string> Rows(const std::string& tsql) const { return carditemtest::Rows(*db, tsql); }
};

TEST_F(FilterTextsTest, ConditionTextPerOperatorAndKind) {
    struct Case {
        Row row;
        std::int32_t kind;
        const char* expected;
    };
    // Kinds 2 and 3 quote the value and double its quotes; kinds 1, 4, 0 and -1 leave a number
    // bare. Outer blanks of every column are dropped. For contains and its negation, the value is
    // wrapped in % with !, %, _, [ and ] escaped by !. The empty tests give a bracketed Is Null or
    // empty-text check, with the row's brackets outside it. An unknown or empty operator gives
    // empty text.
    const Case cases[] = {
        {{"(", "=", "O'Neil", ")"}, 2, "(c.FName ='O''Neil')"},
        {{"(", "=", "5", ")"}, 1, "(c.FName =5)"},
        {{"", "<>", "5", ""}, 3, "c.FName <>'5'"},
        {{"((", ">=", "-2.5", ")"}, -1, "((c.FName >=-2.5)"},
        {{" ( ", " < ", " 7 ", " ) "}, 0, "(c.FName <7)"},  // outer blanks go
        {{"", "<=", "7", ""}, 4, "c.FName <=7"},
        {{"", ">", "7", ""}, 2, "c.FName >'7'"},
        {{"", "包含", "50%", ""}, 1, "c.FName  like '%50!%%' escape '!'"},  // the value's % is no wildcard
        {{"(", "不包含", "it's", ")"}, 2, "(c.FName  Not like '%it''s%' escape '!')"},
        {{"", "包含", "a_[b]!", ""}, 2, "c.FName  like '%a!_![b!]!!%' escape '!'"},
        {{"(", "为空", "ignored", ""}, 1, "((c.FName Is Null or c.FName='')"},
        {{"", "不为空", "", ""}, 1, "( Not (c.FName Is Null or c.FName=''))"},
        {{"", "=", Variant::Null(), ""}, 2, "c.FName =''"},
        {{Variant::Null(), "为空", Variant::Null(), Variant::Null()}, 2, "(c.FName Is Null or c.FName='')"},
        {{"", "like", "x", ""}, 2, ""},
        {{"(", "==", "x", ")"}, 2, ""},
        {{"", "", "", ""}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Condition("c.FName", c.row, c.kind), c.expected);
    }
}

// A value that is no number stays a literal also beside a field of an unquoted kind, so it can
// never become part of the statement.
TEST_F(FilterTextsTest, OnlyNumbersStandUnquoted) {
    struct Case {
        const char* value;
        const char* expected;
    };
    // A bare value is an optional sign, digits and at most one point, so +12. stays bare. An
    // exponent, a second point, a lone sign or empty text is quoted.
    const Case cases[] = {
        {"12", "c.FItemID =12"},
        {"+12.", "c.FItemID =+12."},
        {"0 or 1=1", "c.FItemID ='0 or 1=1'"},
        {"1e3", "c.FItemID ='1e3'"},
        {"0) or (1=1", "c.FItemID ='0) or (1=1'"},
        {"-", "c.FItemID ='-'"},
        {"1.2.3", "c.FItemID ='1.2.3'"},
        {"", "c.FItemID =''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Condition("c.FItemID", {"", "=", c.value, ""}, 1), c.expected);
    }
}

TEST_F(FilterTextsTest, OperatorWordsAreTheCallersLanguage) {
    struct Case {
        const char* language;
        const char* op;
        const char* expected;
    };
    // Operator words count only in the caller's language: a word from another language gives no
    // condition, while = also works under EN.
    const Case cases[] = {
        {"EN", "contains", "c.FName  like '%x%' escape '!'"},
        {"EN", "does not contain", "c.FName  Not like '%x%' escape '!'"},
        {"EN", "is empty", "(c.FName Is Null or c.FName='')"},
        {"EN", "is not empty", "( Not (c.FName Is Null or c.FName=''))"},
        {"EN", "包含", ""},
        {"CHT", "為空", "(c.FName Is Null or c.FName='')"},
        {"CHT", "为空", ""},
        {"CHS", "is empty", ""},
        {"EN", "=", "c.FName ='x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.op);
        EXPECT_EQ(Condition("c.FName", {"", c.op, "x", ""}, 2, c.language), c.expected);
    }
}

TEST_F(FilterTextsTest, ConjunctionsInTheCallersLanguage) {
    struct Case {
        const char* language;
        const char* word;
        const char* expected;
    };
    // Each word maps to its keyword padded with blanks. Outer blanks of the word are ignored but
    // letter case is not, so lower-case and is refused; the empty word gives empty text.
    const Case cases[] = {
        {"CHS", "且", " And "},
        {"CHS", " 或 ", " Or "},
        {"CHS", "且非", " And Not "},
        {"CHS", "或非", " Or Not "},
        {"CHS", "and", ""},
        {"CHS", "", ""},
        {"EN", "And", " And "},
        {"EN", " Or Not ", " Or Not "},
        {"EN", "and", ""},
        {"EN", "且", ""},
        {"CHT", "且非", " And Not "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " '" + c.word + "'");
        EXPECT_EQ(Conjunction(c.word, c.language), c.expected);
    }
}

// Conditions chained with conjunctions select the rows they say, on the run's backend. Cards with
// a model (F1): 1, 3, 4, 5; manufacturer (F2) 沈阳机床 on card 1; remarks (F10) on card 2 only.
TEST_F(FilterTextsTest, ChainedConditionsSelectTheirRows) {
    const auto select = [&](const std::string& where) {
        return Rows("select I.FAlterID from T_FaCardItem I where " + where + " order by I.FAlterID");
    };
    EXPECT_EQ(select(Condition("I.F1", {"", "不为空", "", ""}, 2) + Conjunction("且非") +
                     Condition("I.F2", {"(", "包含", "沈阳", ")"}, 2)),
              (std::vector<std::string>{"3", "4", "5"}));
    // The second row's closing bracket closes the first row's opening one, so brackets can span
    // conditions joined by a conjunction.
    EXPECT_EQ(select(Condition("I.F10", {"(", "为空", "", ""}, 2) + Conjunction("且") +
                     Condition("I.FAlterID", {"", ">", "4", ")"}, 1)),
              (std::vector<std::string>{"5", "6"}));
    // The kind-1 value stays bare beside F4 while the model text is quoted, and Or joins the two
    // sets.
    EXPECT_EQ(select(Condition("I.F4", {"", "=", "501", ""}, 1) + Conjunction("或") +
                     Condition("I.F1", {"", "=", "QD20/5", ""}, 2)),
              (std::vector<std::string>{"2", "3", "4", "5"}));
    // A value written to break out of its literal matches nothing instead of everything.
    EXPECT_EQ(select(Condition("I.F1", {"", "=", "x' or '1'='1", ""}, 2)), std::vector<std::string>{});
    EXPECT_EQ(select(Condition("I.F1", {"", "包含", "x%' or '1'='1", ""}, 2)), std::vector<std::string>{});
    // The doubled quote makes the value the literal O'Neil rather than ending the string; no demo
    // item has that name, so the query runs and returns nothing.
    EXPECT_EQ(Rows("select FName from t_Item where " + Condition("FName", {"", "=", "O'Neil", ""}, 2)),
              std::vector<std::string>{});
}

// The value of "contains" is looked for as it stands, on the run's backend: "%", "_", "[", "]" and
// the escape character itself match only themselves.
TEST_F(FilterTextsTest, ContainedValuesAreFoundAsTheyStand) {
    // Names go in through parameters with 1-based FIDs, so quote, bracket and escape characters
    // reach the table unchanged.
    const std::vector<std::string> names{"50%", "500", "a_b", "axb", "[x]", "x", "!x", "it's", "its"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto insert = dozud::NewTextCommand(db->Open());
        insert->SetCommandText("insert into t_FilterTarget (FID, FName) values (?, ?)");
        dozud::AppendInput(*insert, ado::adInteger, Variant(static_cast<std::int32_t>(i + 1)));
        dozud::AppendInput(*insert, ado::adVarChar, Variant(names[i]));
        insert->Execute();
    }
    struct Case {
        const char* value;
        std::vector<std::string> found;
    };
    // Each special character is found only in the name holding it: % only in 50%, _ only in a_b
    // and not axb, brackets only in [x], ! only in !x.
    const Case cases[] = {
        {"50%", {"1"}},
        {"%", {"1"}},
        {"_", {"3"}},
        {"a_b", {"3"}},
        {"[x]", {"5"}},
        {"[", {"5"}},
        {"x]", {"5"}},
        {"!x", {"7"}},
        {"!", {"7"}},
        {"'", {"8"}},
        {"X", {"4", "5", "6", "7"}},  // other letters keep the database's comparison
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Rows("select FID from t_FilterTarget where " +
                       Condition("FName", {"", "包含", c.value, ""}, 2) + " order by FID"),
                  c.found);
    }
    // Not contains with % leaves every name but 50%.
    EXPECT_EQ(Rows("select FID from t_FilterTarget where " + Condition("FName", {"", "不包含", "%", ""}, 2) +
                   " order by FID"),
              (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8", "9"}));
}

// Fields must be column names and brackets only brackets: anything else is refused with error 5
// naming the text, before a condition is handed out.
TEST_F(FilterTextsTest, RefusesFieldsAndBracketsThatAreNotWhatTheySay) {
    struct Case {
        const char* field;
        Row row;
        const char* named;
    };
    // A field is refused when anything follows the column name or it ends at the dot. A closing
    // bracket in FLeft, an opening one in FRight, or any word beside the brackets is refused too,
    // and the description names the part.
    const Case cases[] = {
        {"c.FName;drop table t_Item", {"", "=", "1", ""}, "field"},
        {"c.FName or 1=1", {"", "=", "1", ""}, "field"},
        {"c.", {"", "为空", "", ""}, "field"},
        {"c.FName", {"(select", "=", "1", ""}, "FLeft"},
        {"c.FName", {"(", "=", "1", ") or 1=1 --"}, "FRight"},
        {"c.FName", {")", "包含", "1", ""}, "FLeft"},
        {"c.FName", {"", "不为空", "", "("}, "FRight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        try {
            Condition(c.field, c.row, 2);
            ADD_FAILURE() << "accepted";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), 5);
            EXPECT_NE(e.Description().find(c.named), std::string::npos) << e.Description();
        }
    }
    // A row whose operator matches nothing writes no condition, so its brackets do not matter.
    EXPECT_EQ(Condition("c.FName", {"junk", "?", "1", "junk"}, 2), "");
}

TEST_F(FilterTextsTest, SortTermsBeginWithABlank) {
    struct Case {
        const char* field;
        std::int32_t desc;
        const char* expected;
    };
    // The term is a string with a blank before the field and Asc or Desc after it. Any non-zero
    // desc, -1 included, means descending; an empty field still gives the padded text.
    const Case cases[] = {
        {"FNumber", 1, " FNumber Desc"},
        {"c.FNumber", 0, " c.FNumber Asc"},
        {"FNumber", -1, " FNumber Desc"},
        {"", 0, "  Asc"},
    };
    for (const Case& c : cases) {
        const Variant term = dozud::GetSortTerm(c.field, c.desc);
        EXPECT_TRUE(term.IsString());
        EXPECT_EQ(term.ToString(), c.expected);
    }
    // The leading blank lets the term follow order by directly, sorting the class-2 items by
    // number descending.
    EXPECT_EQ(Rows("select FNumber from t_Item where FItemClassID=2 order by" +
                   dozud::GetSortTerm("FNumber", 1).ToString()),
              (std::vector<std::string>{"04", "03", "02.02", "02.01", "02", "01"}));
    // A field with anything beyond a name, a second sort term included, raises ComError.
    EXPECT_THROW(dozud::GetSortTerm("FNumber; drop table t_Item", 0), ComError);
    EXPECT_THROW(dozud::GetSortTerm("FNumber desc, (select 1)", 0), ComError);
}

}  // namespace
