#pragma once
#include <cstddef>
#include <string_view>

#include "ado/tsql/Ast.h"

namespace tsql {

// Parses a T-SQL batch into its syntax tree. The batch is split into statements by the grammar,
// as the server does: statements follow one another separated by blanks or line breaks, a
// semicolon between them is allowed but never needed, and `IF ... ELSE` and `BEGIN ... END`
// hold statements of their own. `?` marks are numbered in text order.
//
// Every text is read at most kMaxNesting levels deep (Nesting.h); deeper nesting throws LimitError.
// Throws SyntaxError naming the first construct that is not T-SQL or lies outside the subset:
// SELECT (DISTINCT, TOP n, INTO, joins, derived tables, UNION, GROUP BY, HAVING, ORDER BY),
// INSERT, UPDATE and DELETE (with FROM), ALTER TABLE ADD / ALTER COLUMN / DROP COLUMN,
// IF [NOT] EXISTS ... [ELSE ...], BEGIN ... END, RAISERROR, SET TRANSACTION ISOLATION LEVEL,
// and the functions ISNULL, COUNT, MAX, MIN, SUM, AVG, ROUND, ABS, CONVERT, CAST, CHARINDEX,
// REVERSE, SUBSTRING, LEN, DATALENGTH, UPPER, LOWER, LTRIM, RTRIM, OBJECT_ID.
// Stateless; any thread.
ast::Batch Parse(std::string_view text);

// How much of a text that a caller of the component gives (a sort order, a filter) the front end
// reads: at most `maxLength` bytes, at most `maxNodes` nodes of the syntax tree (expressions,
// queries, table sources and statements each count one).
struct ParseLimits {
    std::size_t maxLength;
    std::size_t maxNodes;
};

// The limits of a caller's text, applied to the whole text parsed (a probe statement around it
// included): a few KiB, and as many nodes as a long filter of plain conditions holds.
inline constexpr ParseLimits kCallerTextLimits{4096, 1024};

// Parse(text) within `limits`: throws LimitError (Length) before reading a longer text, and
// LimitError (Nodes) as soon as the tree would hold more nodes. The component's own statements are
// parsed by Parse(text), without these limits.
ast::Batch Parse(std::string_view text, const ParseLimits& limits);

}  // namespace tsql
