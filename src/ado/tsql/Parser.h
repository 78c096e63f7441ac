#pragma once
#include <string_view>

#include "ado/tsql/Ast.h"

namespace tsql {

// Parses a T-SQL batch into its syntax tree. The batch is split into statements by the grammar,
// as the server does: statements follow one another separated by blanks or line breaks, a
// semicolon between them is allowed but never needed, and `IF ... ELSE` and `BEGIN ... END`
// hold statements of their own. `?` marks are numbered in text order.
//
// Throws SyntaxError naming the first construct that is not T-SQL or lies outside the subset:
// SELECT (DISTINCT, TOP n, INTO, joins, derived tables, UNION, GROUP BY, HAVING, ORDER BY),
// INSERT, UPDATE and DELETE (with FROM), ALTER TABLE ADD / ALTER COLUMN / DROP COLUMN,
// IF [NOT] EXISTS ... [ELSE ...], BEGIN ... END, RAISERROR, SET TRANSACTION ISOLATION LEVEL,
// and the functions ISNULL, COUNT, MAX, MIN, SUM, AVG, ROUND, ABS, CONVERT, CAST, CHARINDEX,
// REVERSE, SUBSTRING, LEN, DATALENGTH, UPPER, LOWER, LTRIM, RTRIM, OBJECT_ID.
// Stateless; any thread.
ast::Batch Parse(std::string_view text);

}  // namespace tsql
