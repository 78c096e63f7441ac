#pragma once
#include <string>

#include "ado/tsql/Renderer.h"
#include "ado/tsql/SqlType.h"

namespace tsql {

// Renders T-SQL for SQLite (3.35 or later) so that it means there what it means on the server.
// What every backend does is told in SqlWriter.h; on SQLite:
//
// - Names are written in brackets, as the text spells them; SQLite, like the server, compares
//   names without regard to case.
// - Text compares without regard to case, as under the server's default collation: the
//   comparisons where a text value meets text or a `?` get COLLATE NOCASE, and so do ORDER BY
//   and GROUP BY terms of text type and MIN/MAX of text. LIKE is SQLite's own, which ignores the
//   case of ASCII letters; a pattern that is not a literal, or that holds a [ ] class, goes to
//   tsql_like with the server's wildcards. NOCASE folds ASCII letters only, trailing blanks count
//   (the server ignores them in =), and DISTINCT and UNION compare text exactly: these three
//   differ from the server.
// - A datetime is stored text (StoredDateTime.h): a text literal meeting one becomes the stored
//   form, a `?` or text expression meeting one goes through tsql_datetime.
// - `+` where a side's type is unknown until run time is tsql_add, which decides per row; `/` and
//   `%` are tsql_divide and tsql_modulo (integer arithmetic on integers, an error on a zero
//   divisor, as on the server).
// - SELECT ... INTO declares the T-SQL types of the source's columns, where they are known.
// - UPDATE ... FROM and DELETE target FROM are keyed by the target's rowid.
// - SYSOBJECTS is a derived table over sqlite_master (id from tsql_object_number, xtype 'U' for
//   tables, 'V' for views, 'TR' for triggers); OBJECT_ID(name) is the id of that table or Null.
// - ALTER TABLE ADD and DROP COLUMN are SQLite's own (the declared type is the T-SQL text, so
//   the catalogue reads it back); ALTER COLUMN becomes an AlterColumnStep.
// - A statement's `?` marks are written ?1 ... ?n (see SqlStep).
// The functions named here are registered by RegisterTsqlFunctions (ado/sqlite/TsqlFunctions.h).
class SqliteRenderer final : public Renderer {
  public:
    Program Render(const ast::Batch& batch, std::string_view text, const Catalog& catalog) const override;
};

// How a column declared with a T-SQL type is declared in SQLite: the T-SQL text itself, so that
// the catalogue reads it back ("varchar(80)", "decimal(18,2)", "\"varchar(max)\"").
std::string SqliteColumnType(const SqlType& type);

}  // namespace tsql
