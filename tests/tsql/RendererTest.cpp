/*
 * Renders parsed T-SQL into a SQLite Program against one fixed in-memory catalogue and checks the
 * result. A table of cases compares the text of the first step, or of the first ELSE step when
 * that step is an IF. Single cases check the two steps made by SELECT INTO, the parameter
 * numbering of an IF condition and its branches, and the non-SQL steps for isolation level,
 * RAISERROR and @@IDENTITY. They also check the ALTER TABLE steps.
 */
#include <gtest/gtest.h>

#include "MemoryCatalog.h"
#include "ado/tsql/Parser.h"
#include "ado/tsql/SqliteRenderer.h"

namespace tsql::test {
namespace {

// The catalogue is built once, on the first call, and shared by every case. T's FID is declared
// NOT NULL through the third field, which the SELECT INTO case relies on.
MemoryCatalog& Catalog() {
    static MemoryCatalog c = [] {
        MemoryCatalog m;
        m.Add("T", {{"FID", "int", true},
                    {"FName", "varchar(80)"},
                    {"FDate", "datetime"},
                    {"FAmount", "decimal(18,2)"}});
        m.Add("U", {{"FID", "int"}, {"FParentID", "int"}, {"FNumber", "varchar(20)"}});
        return m;
    }();
    return c;
}

Program Render(std::string_view text) {
    // The renderer gets the original text alongside the parsed batch and the catalogue.
    return SqliteRenderer().Render(Parse(text), text, Catalog());
}

struct RenderCase {
    const char* tsql;
    const char* sqlite;  // text of the first step (of the IF's else branch for IF)
};

class SqliteRendering : public ::testing::TestWithParam<RenderCase> {};

TEST_P(SqliteRendering, Text) {
    Program p = Render(GetParam().tsql);
    ASSERT_FALSE(p.steps.empty());
    const Step* step = &p.steps.front();
    // For an IF the expected text belongs to its first ELSE step, as the RenderCase field comment
    // states.
    if (const auto* branch = std::get_if<IfStep>(&step->action)) step = &branch->elseSteps.front();
    EXPECT_EQ(std::get<SqlStep>(step->action).text, GetParam().sqlite) << GetParam().tsql;
}

// Columns are bracketed and aliased with their own spelling, text comparisons gain COLLATE NOCASE,
// and t.* expands using the catalogue's spelling. isnull becomes coalesce with its second argument
// converted to the first's type: '' becomes 0 for int, 0 becomes '0' for varchar. '2024/3/1'
// becomes '2024-03-01 00:00:00'. DELETE and UPDATE by alias go through rowid. Decimal division
// casts to REAL, text + becomes ||, and each step numbers its own parameters from ?1.
INSTANTIATE_TEST_SUITE_P(
    Statements, SqliteRendering,
    ::testing::Values(
        RenderCase{"select FId, FName from T where FName = 'a'",
                   "SELECT [FId] AS [FId], [FName] AS [FName] FROM [T] WHERE ([FName] = 'a' COLLATE NOCASE)"},
        RenderCase{"select t.* from T t",
                   "SELECT [t].[FID] AS [FID], [t].[FName] AS [FName], [t].[FDate] AS [FDate], "
                   "[t].[FAmount] AS [FAmount] FROM [T] AS [t]"},
        RenderCase{"select x=isnull(FID,''), isnull(FName, 0) from T",
                   "SELECT coalesce([FID], 0) AS [x], coalesce([FName], '0') FROM [T]"},
        RenderCase{"select FID from T where FDate >= '2024/3/1' order by FName desc",
                   "SELECT [FID] AS [FID] FROM [T] WHERE ([FDate] >= '2024-03-01 00:00:00') ORDER BY [FName] "
                   "COLLATE NOCASE DESC"},
        RenderCase{
            "delete b from U a, T b where a.FID = b.FID",
            "DELETE FROM [T] WHERE rowid IN (SELECT [b].rowid FROM [U] AS [a], [T] AS [b] WHERE ([a].[FID] = "
            "[b].[FID]))"},
        RenderCase{
            "update U set FParentID=0 from U t1 where FID<>0 and exists(select * from U where "
            "FParentID=t1.FID)",
            "UPDATE [U] AS [__target] SET [FParentID] = [__source].[__v1] FROM (SELECT [t1].rowid AS "
            "[__rowid], 0 AS [__v1] FROM [U] AS [t1] WHERE (([FID] <> 0) AND EXISTS (SELECT [U].[FID] AS "
            "[FID], [U].[FParentID] AS [FParentID], [U].[FNumber] AS [FNumber] FROM [U] WHERE ([FParentID] = "
            "[t1].[FID])))) AS [__source] WHERE [__target].rowid = [__source].[__rowid]"},
        RenderCase{
            "select FAmount/2, FID/2, FName + FNumber from T, U",
            "SELECT tsql_divide(CAST([FAmount] AS REAL), 2), tsql_divide([FID], 2), ([FName] || [FNumber]) "
            "FROM [T], [U]"},
        RenderCase{
            "if exists (select * from T where FID=?) raiserror('x', 16, 1) else insert into T(FID,FDate) "
            "values (?,?)",
            "INSERT INTO [T] ([FID], [FDate]) VALUES (?1, tsql_datetime(?2))"},
        RenderCase{
            "select count(*) RecordCount from SYSOBJECTS where ID = OBJECT_ID('dbo.T') and xtype = 'U'",
            "SELECT count(*) AS [RecordCount] FROM (SELECT tsql_object_number(name) AS [id], name AS [name], "
            "CASE type WHEN 'table' THEN 'U' WHEN 'view' THEN 'V' ELSE 'TR' END AS [xtype], CASE type WHEN "
            "'table' THEN 'U' WHEN 'view' THEN 'V' ELSE 'TR' END AS [type], 0 AS [parent_obj] FROM "
            "sqlite_master WHERE type IN ('table', 'view', 'trigger') AND name NOT LIKE 'sqlite!_%' ESCAPE "
            "'!') AS [SYSOBJECTS] WHERE (([ID] = (SELECT tsql_object_number(name) FROM sqlite_master WHERE "
            "type IN ('table', 'view') AND name = 'T' COLLATE NOCASE)) AND ([xtype] = 'U' COLLATE NOCASE))"},
        RenderCase{
            "select top 5 FName from T union select FNumber from U union all (select 'a' union select 'b') "
            "order by 1",
            "SELECT * FROM (SELECT [FName] AS [FName] FROM [T] LIMIT 5) UNION SELECT [FNumber] AS [FNumber] "
            "FROM [U] UNION ALL SELECT * FROM (SELECT 'a' UNION SELECT 'b') ORDER BY 1"},
        RenderCase{
            "select FName from T where FName like ? or FName not like 'a[b]%' escape '!'",
            "SELECT [FName] AS [FName] FROM [T] WHERE ((tsql_like([FName], ?1)) OR (NOT tsql_like([FName], "
            "'a[b]%', '!')))"}));

// With WHERE 1=2 only the table is made. The first step declares each column with its catalogue
// type, keeping FID's NOT NULL and typing FAmount * 2 as decimal(29,2); this step is flagged as
// changing the schema. The second step copies the rows.
TEST(SqliteRendering, SelectIntoCreatesTheTableWithDeclaredTypes) {
    Program p = Render("select FID, FName, FAmount * 2 as Twice into T2 from T where 1=2");
    ASSERT_EQ(p.steps.size(), 2u);
    const auto& create = std::get<SqlStep>(p.steps[0].action);
    EXPECT_EQ(create.text,
              "CREATE TABLE [T2] ([FID] int NOT NULL, [FName] varchar(80), [Twice] decimal(29,2))");
    EXPECT_TRUE(create.changesSchema);
    EXPECT_EQ(std::get<SqlStep>(p.steps[1].action).text,
              "INSERT INTO [T2] ([FID], [FName], [Twice]) SELECT [FID] AS [FID], [FName] AS [FName], "
              "([FAmount] * 2) "
              "AS [Twice] FROM [T] WHERE (1 = 2)");
}

// Five parameters: the leading select takes 0 and the condition takes 1 and 2, renumbered ?1 and
// ?2 inside its CASE query. THEN starts at 3 but is written ?1, and ELSE starts at 4.
TEST(SqliteRendering, IfConditionTakesItsOwnParameters) {
    Program p =
        Render("select ? if not exists (select 1 from T where FID = ? and FName = ?) select ? else select ?");
    ASSERT_EQ(p.paramCount, 5);
    const auto& branch = std::get<IfStep>(p.steps.at(1).action);
    EXPECT_EQ(branch.condition.text,
              "SELECT CASE WHEN (NOT EXISTS (SELECT 1 FROM [T] WHERE (([FID] = ?1) AND ([FName] = ?2 COLLATE "
              "NOCASE)))) THEN 1 ELSE 0 END");
    EXPECT_EQ(branch.condition.firstParam, 1);
    EXPECT_EQ(branch.condition.paramCount, 2);
    const auto& then = std::get<SqlStep>(branch.thenSteps.at(0).action);
    const auto& otherwise = std::get<SqlStep>(branch.elseSteps.at(0).action);
    EXPECT_EQ(then.text, "SELECT ?1");
    EXPECT_EQ(then.firstParam, 3);
    EXPECT_EQ(otherwise.firstParam, 4);
}

// Five statements give six steps because the ADD of two columns becomes one ALTER TABLE step per
// column. N'Bad' loses its prefix, and @@IDENTITY becomes an IdentityStep typed numeric(38,0)
// under the alias NewID.
TEST(SqliteRendering, OtherSteps) {
    Program p = Render(
        "SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED raiserror(N'Bad', 16, 2) select @@IDENTITY as "
        "NewID "
        "Alter Table T Add F1 Int, F2 Varchar(10) NOT NULL alter table T drop column F1");
    ASSERT_EQ(p.steps.size(), 6u);
    EXPECT_EQ(std::get<SetIsolationStep>(p.steps[0].action).level, SetIsolationStep::Level::ReadUncommitted);
    EXPECT_EQ(std::get<RaiseErrorStep>(p.steps[1].action).message, "Bad");
    EXPECT_EQ(std::get<RaiseErrorStep>(p.steps[1].action).state, 2);
    EXPECT_EQ(std::get<IdentityStep>(p.steps[2].action).column.name, "NewID");
    EXPECT_EQ(std::get<IdentityStep>(p.steps[2].action).column.type->ToString(), "numeric(38,0)");
    EXPECT_EQ(std::get<SqlStep>(p.steps[3].action).text, "ALTER TABLE [T] ADD COLUMN [F1] int");
    EXPECT_EQ(std::get<SqlStep>(p.steps[4].action).text,
              "ALTER TABLE [T] ADD COLUMN [F2] varchar(10) NOT NULL");
    EXPECT_EQ(std::get<SqlStep>(p.steps[5].action).text, "ALTER TABLE [T] DROP COLUMN [F1]");
    EXPECT_TRUE(std::get<SqlStep>(p.steps[5].action).changesSchema);
}

}  // namespace
}  // namespace tsql::test
