#pragma once
#include "ado/tsql/Renderer.h"

namespace tsql {

// Renders T-SQL for SQLite (3.35 or later) so that it means there what it means on the server:
//
// - Names are written in brackets, as the text spells them; SQLite, like the server, compares
//   names without regard to case. `*` and `alias.*` are expanded from the catalogue, so that
//   every result column carries the server's name (the alias, else the column as written, else
//   as declared); an expression without alias has the empty name.
// - Text compares without regard to case, as under the server's default collation: every
//   comparison (=, <>, <, >, <=, >=, IN, BETWEEN, simple CASE) where a text value meets text or a
//   `?` gets COLLATE NOCASE, and so do ORDER BY and GROUP BY terms of text type and MIN/MAX of
//   text. LIKE is SQLite's own, which ignores the case of ASCII letters; a pattern that is not a
//   literal, or that holds a [ ] class, goes to tsql_like with the server's wildcards. NOCASE
//   folds ASCII letters only, trailing blanks count (the server ignores them in =), and DISTINCT
//   and UNION compare text exactly: these three differ from the server.
// - Values meet as the server converts them (the side of lower type precedence is converted):
//   a text literal that meets a datetime becomes the stored datetime form (StoredDateTime.h),
//   a `?` or text expression meeting a datetime goes through tsql_datetime; a text literal that
//   meets a number becomes that number ('' is 0 for the integer types), other text meeting a
//   number is CAST; the same holds for INSERT values and UPDATE assignments against the declared
//   column types. A literal that does not convert fails the translation.
// - ISNULL(a, b) is coalesce(a, b) with b converted to a's type (isnull(intcol,'') gives 0,
//   isnull(varchar(2) col,'abc') gives 'ab'); `+` of two texts is ||, of numbers +, and when a
//   side's type is unknown until run time tsql_add decides per row; `/` and `%` are tsql_divide
//   and tsql_modulo (integer arithmetic on integers, an error on a zero divisor, as on the server).
// - SELECT ... INTO t becomes CREATE TABLE t with the source's declared column types (and NOT
//   NULL, not IDENTITY) followed by INSERT ... SELECT.
// - UPDATE ... FROM and DELETE target FROM keep the server's reading of the target (an alias of
//   FROM, or the one FROM entry that reads the target table, else the target table joined in):
//   UPDATE becomes an UPDATE ... FROM over a derived table keyed by the target's rowid, DELETE a
//   DELETE ... WHERE rowid IN (SELECT target.rowid ...).
// - SYSOBJECTS is a derived table over sqlite_master (id from tsql_object_number, xtype 'U' for
//   tables, 'V' for views, 'TR' for triggers); OBJECT_ID(name) is the id of that table or Null.
// - ALTER TABLE ADD and DROP COLUMN are SQLite's own (the declared type is the T-SQL text, so
//   the catalogue reads it back); ALTER COLUMN becomes an AlterColumnStep; IF becomes an IfStep
//   whose condition is SELECT CASE WHEN ... THEN 1 ELSE 0 END; SELECT @@IDENTITY an IdentityStep.
// - A statement's `?` marks are written ?1 ... ?n (see SqlStep).
// The functions named here are registered by RegisterTsqlFunctions (ado/sqlite/TsqlFunctions.h).
class SqliteRenderer final : public Renderer {
  public:
    Program Render(const ast::Batch& batch, std::string_view text, const Catalog& catalog) const override;
};

}  // namespace tsql
