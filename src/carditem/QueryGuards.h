#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace dozud {

// Checks for the caller texts that the read methods place into their SQL: a sort order and a
// filter condition. A text passes only when the T-SQL front end reads it as exactly the construct
// asked for, so no caller text can end a statement, start another or reach a table the query does
// not read. A text beyond the limits of a caller's text (tsql::kCallerTextLimits: its length and
// its number of syntax-tree nodes) or nested too deep raises tsql::LimitError naming the limit.
// Pure functions; any thread.

// A sort order: column names, each optionally qualified by one of `aliases` and followed by ASC
// or DESC, separated by commas. Every name must be one of `columns` (without regard to case).
bool IsSafeSort(std::string_view sort, const std::vector<std::string>& aliases,
                const std::vector<std::string>& columns);

// One condition over the query's aliases and columns: comparisons, AND, OR, NOT, LIKE,
// [NOT] BETWEEN … AND …, IN with literals, IS [NOT] NULL and parentheses, over values that are
// literals, columns and arithmetic (+ - * / %, unary minus) of values. Columns are plain or
// qualified by one of `aliases`. No subquery, function, comment, statement separator or other
// statement.
bool IsSafeCondition(std::string_view condition, const std::vector<std::string>& aliases);

}  // namespace dozud
