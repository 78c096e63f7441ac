/*
 * Decides whether a caller's sort order or filter condition may go into SQL by parsing it behind a
 * fixed prefix and inspecting the tree. Probe first refuses comments and separators with a
 * character scan. It then parses prefix plus text, requires the single constant SELECT that
 * ProbeSelect accepts, and hands that statement to a check. IsSafeSort checks the ORDER BY items
 * against the allowed aliases and columns. IsSafeCondition walks the WHERE tree and accepts only
 * the node kinds that IsSafeExpr and IsValue list; parse errors mean refusal, while limit errors
 * propagate.
 */
#include "carditem/QueryGuards.h"

#include <algorithm>

#include "ado/tsql/LimitError.h"
#include "ado/tsql/Parser.h"
#include "ado/tsql/SyntaxError.h"
#include "automation/NoCase.h"

namespace dozud {

namespace ast = tsql::ast;

namespace {

// Membership by case-insensitive comparison, used for both aliases and column names.
bool Contains(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return automation::EqualsNoCase(n, name); });
}

// Comments and statement separators are refused outright: the parser would skip the one and
// accept the other, and neither belongs in a sort order or a condition.
bool HasCommentOrSeparator(std::string_view text) {
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"' || c == '[') {
            // A bracketed name closes on `]`, and the two quote kinds close on themselves.
            quote = c == '[' ? ']' : c;
            continue;
        }
        if (c == ';') return true;
        if (i + 1 < text.size() && ((c == '-' && text[i + 1] == '-') || (c == '/' && text[i + 1] == '*')))
            return true;
    }
    return false;
}

// The one SELECT of a probe batch, with nothing but a constant list and the clause under test.
const ast::SelectStatement* ProbeSelect(const ast::Batch& batch) {
    // paramCount must be 0, so a `?` in caller text is refused as well.
    if (batch.statements.size() != 1 || batch.paramCount != 0) return nullptr;
    const auto* statement = std::get_if<ast::SelectStatement>(&batch.statements.front()->node);
    if (!statement) return nullptr;
    const auto* select = std::get_if<ast::Select>(&statement->query->node);
    // Each of these would be a clause that the caller text added beyond the one under test; the
    // single item is the constant of the prefix.
    if (!select || select->distinct || select->top || select->into || !select->from.empty() ||
        !select->groupBy.empty() || select->having || select->items.size() != 1)
        return nullptr;
    return statement;
}

bool IsLiteral(const ast::Expr& e) {
    // A sign before a literal still counts, so -5 and +5 are literals; -c.FSize is not.
    if (std::holds_alternative<ast::Literal>(e.node)) return true;
    if (const auto* u = std::get_if<ast::Unary>(&e.node))
        return (u->op == ast::Unary::Op::Negate || u->op == ast::Unary::Op::Plus) && IsLiteral(*u->operand);
    return false;
}

bool IsColumn(const ast::Expr& e, const std::vector<std::string>& aliases) {
    const auto* column = std::get_if<ast::ColumnRef>(&e.node);
    // An unqualified column is always accepted here; a qualified one needs a listed alias, so
    // x.FName fails when x is not among `aliases`.
    return column && (column->qualifier.empty() || Contains(aliases, column->qualifier));
}

bool IsArithmetic(ast::Binary::Op op) {
    using Op = ast::Binary::Op;
    return op == Op::Add || op == Op::Subtract || op == Op::Multiply || op == Op::Divide || op == Op::Modulo;
}

// A value: a literal, a column, or arithmetic over values (c.FSize*2, -c.FScale).
bool IsValue(const ast::Expr& e, const std::vector<std::string>& aliases) {
    if (IsLiteral(e) || IsColumn(e, aliases)) return true;
    if (const auto* u = std::get_if<ast::Unary>(&e.node))
        return (u->op == ast::Unary::Op::Negate || u->op == ast::Unary::Op::Plus) &&
               IsValue(*u->operand, aliases);
    if (const auto* b = std::get_if<ast::Binary>(&e.node))
        return IsArithmetic(b->op) && IsValue(*b->left, aliases) && IsValue(*b->right, aliases);
    return false;
}

bool IsComparison(ast::Binary::Op op) {
    using Op = ast::Binary::Op;
    return op == Op::Equal || op == Op::NotEqual || op == Op::Less || op == Op::Greater ||
           op == Op::LessEqual || op == Op::GreaterEqual;
}

bool IsSafeExpr(const ast::Expr& e, const std::vector<std::string>& aliases) {
    if (const auto* u = std::get_if<ast::Unary>(&e.node))
        return u->op == ast::Unary::Op::Not && IsSafeExpr(*u->operand, aliases);
    if (const auto* b = std::get_if<ast::Binary>(&e.node)) {
        if (b->op == ast::Binary::Op::And || b->op == ast::Binary::Op::Or)
            return IsSafeExpr(*b->left, aliases) && IsSafeExpr(*b->right, aliases);
        // Any other binary operator must compare two values, so a bare c.FSize or c.FSize + 1
        // without a comparison is refused.
        return IsComparison(b->op) && IsValue(*b->left, aliases) && IsValue(*b->right, aliases);
    }
    if (const auto* like = std::get_if<ast::Like>(&e.node))
        return !like->escape && IsValue(*like->operand, aliases) && IsValue(*like->pattern, aliases);
    if (const auto* between = std::get_if<ast::Between>(&e.node))
        return IsValue(*between->operand, aliases) && IsValue(*between->low, aliases) &&
               IsValue(*between->high, aliases);
    if (const auto* in = std::get_if<ast::InList>(&e.node)) {
        // The IN list may hold only literals, not columns or arithmetic.
        return IsValue(*in->operand, aliases) &&
               std::all_of(in->items.begin(), in->items.end(),
                           [](const ast::ExprPtr& item) { return IsLiteral(*item); });
    }
    if (const auto* isNull = std::get_if<ast::IsNull>(&e.node)) return IsValue(*isNull->operand, aliases);
    return false;
}

// The parsed probe batch: the one place where a caller text meets the T-SQL front end.
ast::Batch ParseProbe(const std::string& probe) {
    // The caller-text limits make an oversized or too deeply nested text raise LimitError here.
    return tsql::Parse(probe, tsql::kCallerTextLimits);
}

template <class Check>
bool Probe(std::string_view text, std::string_view prefix, Check check) {
    if (HasCommentOrSeparator(text)) return false;
    try {
        // The prefix turns the text into a whole statement, e.g. the sort "c.FName DESC" becomes
        // "SELECT 1 ORDER BY c.FName DESC".
        const ast::Batch batch = ParseProbe(std::string(prefix) + std::string(text));
        const ast::SelectStatement* statement = ProbeSelect(batch);
        return statement && check(*statement);
    } catch (const tsql::LimitError&) {
        // A limit breach is not a plain refusal and reaches the caller as an error.
        throw;
    } catch (const tsql::SyntaxError&) {
        return false;
    }
}

}  // namespace

bool IsSafeSort(std::string_view sort, const std::vector<std::string>& aliases,
                const std::vector<std::string>& columns) {
    return Probe(sort, "SELECT 1 ORDER BY ", [&](const ast::SelectStatement& s) {
        const auto& select = std::get<ast::Select>(s.query->node);
        // The statement must carry an ORDER BY of at least one item and no WHERE.
        if (select.where || s.orderBy.empty()) return false;
        return std::all_of(s.orderBy.begin(), s.orderBy.end(), [&](const ast::OrderItem& item) {
            // Each item must be a bare listed column, so an expression such as FSize*2 or a
            // position number such as 1 is refused.
            const auto* column = std::get_if<ast::ColumnRef>(&item.expr->node);
            return column && (column->qualifier.empty() || Contains(aliases, column->qualifier)) &&
                   Contains(columns, column->name);
        });
    });
}

bool IsSafeCondition(std::string_view condition, const std::vector<std::string>& aliases) {
    return Probe(condition, "SELECT 1 WHERE ", [&](const ast::SelectStatement& s) {
        const auto& select = std::get<ast::Select>(s.query->node);
        // A text that carries an ORDER BY after the condition is refused, and the WHERE must pass
        // IsSafeExpr as a whole.
        return s.orderBy.empty() && select.where && IsSafeExpr(*select.where, aliases);
    });
}

}  // namespace dozud
