/*
 * Checks Parse on T-SQL batches. A table of cases checks how a batch splits into top-level
 * statements and how many ? parameters it counts. Single cases check the shape of particular
 * nodes: IF branches and their parameter ranges, select-list items, FROM sources, UPDATE and
 * DELETE targets, and ALTER TABLE actions. A second table feeds text outside the accepted subset
 * and expects a SyntaxError that names the construct, starts its description with a given phrase
 * and carries SyntaxError::kNumber. A last case checks the line and column that the error reports.
 */
#include <gtest/gtest.h>

#include "ado/tsql/Parser.h"
#include "ado/tsql/SyntaxError.h"

namespace tsql {
namespace {

using namespace ast;

// The kind of each top-level statement, one letter each: S select, I insert, U update, D delete,
// A alter, F if, B block, R raiserror, T set isolation.
std::string Kinds(const Batch& batch) {
    std::string kinds;
    // The variant's index picks the letter, so the string has to follow the order of the
    // alternatives in the statement node; index 5, for example, gives F.
    for (const auto& s : batch.statements) kinds += "SIUDAFBRT"[s->node.index()];
    return kinds;
}

// One batch, the letters Kinds should return for it, and the parameter count the parser should
// report for the whole batch.
struct SplitCase {
    const char* text;
    const char* kinds;
    int params;
};

class Splitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitting, FollowsTheGrammar) {
    Batch b = Parse(GetParam().text);
    EXPECT_EQ(Kinds(b), GetParam().kinds) << GetParam().text;
    EXPECT_EQ(b.paramCount, GetParam().params);
}

// The cases split on whitespace, semicolons (empty ones are dropped) and CRLF. An IF with a BEGIN
// ... END else branch is one top-level F holding all 4 parameters. Each IF governs only the single
// statement after it, so two IFs give FF. A nested BEGIN block counts as one B. A parenthesised
// UNION with ORDER BY stays one S.
INSTANTIATE_TEST_SUITE_P(
    Batches, Splitting,
    ::testing::Values(
        SplitCase{"select 1 select 2", "SS", 0}, SplitCase{"select 1;select 2;;", "SS", 0},
        SplitCase{"Alter table T Alter column F1 Varchar(6)\r\nAlter Table U Alter Column F1 Varchar(6)",
                  "AA", 0},
        SplitCase{"\r\nInsert into T(a,b) values(9,23)\r\nInsert into T(a,b) values(12,23)", "II", 0},
        SplitCase{"update T set a=0 from T t1\r\nwhere fid<>0 and exists(select * from T where p=t1.fid)\r\n"
                  "update T set a=1 from T t1\r\nwhere fid<>0",
                  "UU", 0},
        SplitCase{"insert into T(a) values (?) select @@IDENTITY", "IS", 1},
        SplitCase{"insert into T(a) select a from U where b=? select 1", "IS", 1},
        SplitCase{
            "if exists (select * from T where K1=? AND K2=?) raiserror('ObjectExists', 16, 1) else begin "
            "insert into T(F1,F2) values (?,?) select @@IDENTITY  end",
            "F", 4},
        SplitCase{" IF not EXISTS ( SELECT 1 FROM SYSOBJECTS WHERE ID = OBJECT_ID('x') AND xtype = 'U') \r\n"
                  " select * into x from y where 1=2 \r\n IF not EXISTS (SELECT 1 FROM z) \r\n select 1 \r\n",
                  "FF", 0},
        SplitCase{"delete b from a x,b where x.id=b.id delete from c", "DD", 0},
        SplitCase{"Delete t where a=1 DELETE FROM t", "DD", 0},
        SplitCase{"SET TRANSACTION ISOLATION LEVEL READ COMMITTED select count(*) RecordCount from t", "TS",
                  0},
        SplitCase{"begin select 1 begin select 2 end end", "B", 0},
        SplitCase{"(select a from t) union (select b from u) order by 1", "S", 0}));

// Parameters are numbered from 0 across the batch. The leading select takes 0 and the IF starts at
// 1 with 4 in all: the condition holds 1, THEN holds 2, and ELSE holds 3 and 4. The condition's
// parameter therefore counts toward the IF but belongs to neither branch.
TEST(Parser, NumbersParametersThroughIfBranches) {
    Batch b = Parse(
        "select ? if exists (select * from t where a=?) update t set b=? else delete t where c=? and d=?");
    ASSERT_EQ(b.statements.size(), 2u);
    const Statement& branch = *b.statements[1];
    EXPECT_EQ(branch.firstParam, 1);
    EXPECT_EQ(branch.paramCount, 4);
    const auto& node = std::get<If>(branch.node);
    EXPECT_EQ(node.then->firstParam, 2);
    EXPECT_EQ(node.then->paramCount, 1);
    EXPECT_EQ(node.otherwise->firstParam, 3);
    EXPECT_EQ(node.otherwise->paramCount, 2);
}

TEST(Parser, ElseBlockHoldsBothStatements) {
    Batch b = Parse(
        "if exists (select * from T where K1=? AND K2=?) raiserror('ObjectExists', 16, 1) else begin insert "
        "into "
        "T(F1,F2) values (?,?) select @@IDENTITY  end");
    // The raiserror arguments come back as message text without quotes, severity 16 and state 1,
    // and the else branch is a Block holding the insert and the select.
    const auto& node = std::get<If>(b.statements[0]->node);
    const auto& raise = std::get<RaiseError>(node.then->node);
    EXPECT_EQ(raise.message, "ObjectExists");
    EXPECT_EQ(raise.severity, 16);
    EXPECT_EQ(raise.state, 1);
    const auto& block = std::get<Block>(node.otherwise->node);
    ASSERT_EQ(block.statements.size(), 2u);
    const auto& insert = std::get<Insert>(block.statements[0]->node);
    EXPECT_EQ(insert.table.table, "T");
    EXPECT_EQ(insert.columns, (std::vector<std::string>{"F1", "F2"}));
    EXPECT_TRUE(std::holds_alternative<SelectStatement>(block.statements[1]->node));
}

// Seven items cover these forms: a qualified star, the name= alias form, a plain qualified column
// with no alias, count(*) with a bare alias, a bracketed alias that keeps its space, a
// quoted-string alias stripped of its quotes, and an unqualified star with an empty qualifier.
TEST(Parser, SelectListForms) {
    Batch b = Parse(
        "select c.* ,ItemName=i.FName, a.FName, count(*) RecordCount, x as [y z], 'lit' 'alias', * from t");
    const auto& select = std::get<Select>(std::get<SelectStatement>(b.statements[0]->node).query->node);
    ASSERT_EQ(select.items.size(), 7u);
    EXPECT_TRUE(select.items[0].star);
    EXPECT_EQ(select.items[0].starQualifier, "c");
    EXPECT_EQ(select.items[1].alias, "ItemName");
    EXPECT_FALSE(select.items[2].alias);
    EXPECT_EQ(std::get<ColumnRef>(select.items[2].expr->node).qualifier, "a");
    EXPECT_EQ(select.items[3].alias, "RecordCount");
    EXPECT_TRUE(std::get<Function>(select.items[3].expr->node).star);
    EXPECT_EQ(select.items[4].alias, "y z");
    EXPECT_EQ(select.items[5].alias, "alias");
    EXPECT_TRUE(select.items[6].star);
    EXPECT_TRUE(select.items[6].starQualifier.empty());
}

// NOT takes the whole IS NULL test as its operand, so the tree is Not(IsNull(F23)) and the IsNull
// node is not marked negated.
TEST(Parser, NotBindsLooserThanIsNull) {
    Batch b = Parse("select count(*) From t where (not F23 Is Null) ");
    const auto& select = std::get<Select>(std::get<SelectStatement>(b.statements[0]->node).query->node);
    const auto& n = std::get<Unary>(select.where->node);
    EXPECT_EQ(n.op, Unary::Op::Not);
    EXPECT_FALSE(std::get<IsNull>(n.operand->node).negated);
}

// Commas split FROM into three sources. Joins chain to the left, so "w inner join x cross join y"
// becomes a Cross join whose left side is the Inner join.
TEST(Parser, CommaAndJoinSources) {
    Batch b = Parse(
        "select * From t vd Left Outer join u i ON vd.a = i.a,v ic, w inner join x on w.a=x.a cross join y");
    const auto& select = std::get<Select>(std::get<SelectStatement>(b.statements[0]->node).query->node);
    ASSERT_EQ(select.from.size(), 3u);
    EXPECT_EQ(std::get<Join>(select.from[0]->node).kind, Join::Kind::Left);
    EXPECT_EQ(std::get<TableRef>(select.from[1]->node).alias, "ic");
    const auto& outer = std::get<Join>(select.from[2]->node);
    EXPECT_EQ(outer.kind, Join::Kind::Cross);
    EXPECT_EQ(std::get<Join>(outer.left->node).kind, Join::Kind::Inner);
}

// The target keeps the alias as written (aa, b), not the table it names. The SET column splits
// into qualifier and column, and both statements keep their two FROM sources.
TEST(Parser, UpdateAndDeleteTargets) {
    Batch b = Parse(
        "update aa set aa.p=bb.fid from T aa,T bb where aa.fid<>0 delete b from t1 a, t2 b where a.x=b.x");
    const auto& update = std::get<Update>(b.statements[0]->node);
    EXPECT_EQ(update.target.table, "aa");
    EXPECT_EQ(update.assignments[0].qualifier, "aa");
    EXPECT_EQ(update.assignments[0].column, "p");
    EXPECT_EQ(update.from.size(), 2u);
    const auto& del = std::get<Delete>(b.statements[1]->node);
    EXPECT_EQ(del.target.table, "b");
    EXPECT_EQ(del.from.size(), 2u);
}

// ADD writes its type back in lower case. ALTER COLUMN keeps NOT NULL. DROP COLUMN takes a comma
// list, and dbo.T splits into schema and table.
TEST(Parser, AlterTableActions) {
    Batch b = Parse(
        "Alter Table T Add F23 Decimal(18,2) ALTER TABLE T ALTER COLUMN F23 varchar(9) NOT NULL "
        "alter table dbo.T drop column F1, F2");
    const auto& add = std::get<AlterTable>(b.statements[0]->node);
    EXPECT_EQ(add.action, AlterTable::Action::AddColumns);
    EXPECT_EQ(add.columns[0].type.ToString(), "decimal(18,2)");
    const auto& alter = std::get<AlterTable>(b.statements[1]->node);
    EXPECT_EQ(alter.action, AlterTable::Action::AlterColumn);
    EXPECT_TRUE(alter.columns[0].notNull);
    const auto& drop = std::get<AlterTable>(b.statements[2]->node);
    EXPECT_EQ(drop.table.table, "T");
    EXPECT_EQ(drop.table.schema, "dbo");
    EXPECT_EQ(drop.dropped, (std::vector<std::string>{"F1", "F2"}));
}

// One refused batch, the phrase its error description must start with, and the exact construct
// text the error must name.
struct Refused {
    const char* text;
    const char* problem;    // start of the description
    const char* construct;  // the construct named
};

class ParserErrors : public ::testing::TestWithParam<Refused> {};

// If Parse returns at all the case fails. rfind(problem, 0) == 0 holds only when the description
// begins with the expected phrase.
TEST_P(ParserErrors, NameTheConstructAndPlace) {
    try {
        Parse(GetParam().text);
        FAIL() << "accepted: " << GetParam().text;
    } catch (const SyntaxError& e) {
        EXPECT_EQ(e.Construct(), GetParam().construct) << e.what();
        EXPECT_EQ(std::string(e.Description()).rfind(GetParam().problem, 0), 0u) << e.Description();
        EXPECT_EQ(e.Number(), SyntaxError::kNumber);
    }
}

// Among these, a premature end names "end of text" as the construct. SERIALIZABLE is a syntax
// error while READ WRITE is an unsupported level. A WHERE with a bare column is refused as
// non-boolean. ORDER BY inside a derived table is refused. A values list shorter than the column
// list is named by the list text "(1)".
INSTANTIATE_TEST_SUITE_P(
    OutsideTheSubset, ParserErrors,
    ::testing::Values(
        Refused{"Select i.FItemID, NVL(i.FNumber,'') from t i", "Unsupported function", "NVL"},
        Refused{"exec sp_ObjectInUsed 1, 2", "Unsupported statement", "exec"},
        Refused{"sp_who", "Unsupported statement", "sp_who"},
        Refused{"create table t (a int)", "Unsupported statement", "create"},
        Refused{"declare @x int", "Unsupported statement", "declare"},
        Refused{"select @x", "Unsupported variable", "@x"},
        Refused{"select @@rowcount", "Unsupported system variable", "@@rowcount"},
        Refused{"begin tran", "Unsupported statement", "BEGIN tran"},
        Refused{"SET NOCOUNT ON", "Unsupported statement", "SET NOCOUNT"},
        Refused{"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE", "Incorrect syntax near", "SERIALIZABLE"},
        Refused{"SET TRANSACTION ISOLATION LEVEL READ WRITE", "Unsupported isolation level", "READ WRITE"},
        Refused{"select a from t where b =(+) c", "Incorrect syntax near", ")"},
        Refused{"select a from t where b", "An expression of non-boolean type", "b"},
        Refused{"select a from t with (nolock)", "Unsupported table hint", "with"},
        Refused{"Alter Table T_FaCardItem Add F23", "Incorrect syntax near", "end of text"},
        Refused{"Alter Table T Add F23 geometry", "Unsupported data type", "geometry"},
        Refused{"Alter Table T Add constraint pk primary key (a)", "Unsupported ALTER TABLE action",
                "constraint"},
        Refused{"select convert(varchar(10), d, 120) from t", "Unsupported CONVERT style", "120"},
        Refused{"raiserror('x', 16, 1, 'arg')", "Unsupported RAISERROR argument", "'arg'"},
        Refused{"select isnull(a) from t", "Wrong number of arguments for function", "isnull"},
        Refused{"select a from t order by a select b from u where", "Incorrect syntax near", "end of text"},
        Refused{"if exists (select 1) else select 2", "Incorrect syntax near", "else"},
        Refused{"begin select 1", "Missing END of the block that begins with", "begin"},
        Refused{"select * from (select a from t order by a) x", "Incorrect syntax near", "order"},
        Refused{"select a from t except select a from u", "Unsupported clause", "except"},
        Refused{"insert into t (a, b) values (1)", "There are fewer or more values than columns", "(1)"}));

TEST(ParserErrors, GiveLineAndColumn) {
    try {
        Parse("select a\r\nfrom t\r\nwhere a = nvl(b, 1)");
        FAIL();
    } catch (const SyntaxError& e) {
        EXPECT_EQ(e.Line(), 3);
        EXPECT_EQ(e.Column(), 11);
        EXPECT_STREQ(e.what(), "Unsupported function 'nvl' at line 3, column 11");
    }
}

}  // namespace
}  // namespace tsql
