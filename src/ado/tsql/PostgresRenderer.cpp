/*
 * Translates a parsed T-SQL batch into the steps of a PostgreSQL program: SQL text with numbered
 * `$n` marks, plus the steps that are not SQL, for SELECT @@IDENTITY, RAISERROR, IF and SET
 * TRANSACTION ISOLATION LEVEL. Render builds one Writer per batch and hands it each statement in
 * order. The Writer asks its Binder, built over the catalogue, for the types, scopes and column
 * lists that decide how values are converted. Text comparisons get a case-blind collation, and a
 * value of lower precedence is converted to its partner's type as the server does it. A construct
 * that cannot be rendered throws SyntaxError with its offset in the batch text.
 */
#include "ado/tsql/PostgresRenderer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "ado/tsql/Binder.h"
#include "ado/tsql/StoredDateTime.h"
#include "ado/tsql/SyntaxError.h"
#include "automation/NoCase.h"

namespace tsql {
namespace {

using namespace ast;
using Base = SqlType::Base;

// Appended to text column types and to text comparisons so that text meets text without regard to
// case. CastType removes it again, from where it starts to the end of the type name.
constexpr std::string_view kNoCase = " COLLATE tsql_ci";
// Already quoted, so these names are written as they are rather than through Quote. The first two
// alias the target table and the derived table of new values in UPDATE ... FROM; the third carries
// the target row's ctid through that derived table.
constexpr std::string_view kTargetAlias = "\"__target\"";
constexpr std::string_view kSourceAlias = "\"__source\"";
constexpr std::string_view kRowIdColumn = "\"__rowid\"";

// Names are stored in lower case (what PostgreSQL does with a name it is given unquoted), and
// always written quoted, so that a reserved word or a blank in a name is no problem.
std::string Quote(std::string_view name) {
    // Lower-cases each character and doubles an embedded double quote. For example `Order"Date`
    // becomes `"order""date"`, so a name can never close the quoting early.
    std::string quoted = "\"";
    for (char c : name) {
        quoted += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

// Doubles each single quote and leaves case alone, so `O'Neil` becomes `'O''Neil'`. It is used for
// literals, COMMENT texts and regular expressions.
std::string QuoteText(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

// Only blanks and tabs are removed. A line break at either end stays and later makes
// NumberFromText refuse the text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// An unknown type (nullopt) is none of text, number or date; MeetingOf and Arithmetic rely on that
// to treat run-time-typed values such as `?` and NULL separately.
bool IsText(const std::optional<SqlType>& t) {
    return t && t->IsText();
}
bool IsNumber(const std::optional<SqlType>& t) {
    return t && t->IsNumeric();
}
bool IsDate(const std::optional<SqlType>& t) {
    return t && t->IsDateTime();
}

// Plain and N'' string literals both count as text; any other node, even one whose type is text,
// gives null.
const Literal* TextLiteral(const Expr& e) {
    const auto* l = std::get_if<Literal>(&e.node);
    return l && (l->kind == Literal::Kind::String || l->kind == Literal::Kind::UnicodeString) ? l : nullptr;
}

// Integer, decimal and float literals count; a negated number is a Unary node and so gives null
// here.
const Literal* NumberLiteral(const Expr& e) {
    const auto* l = std::get_if<Literal>(&e.node);
    return l && (l->kind == Literal::Kind::Integer || l->kind == Literal::Kind::Decimal ||
                 l->kind == Literal::Kind::Float)
               ? l
               : nullptr;
}

// The number (as SQL text) that the text `value` converts to for the numeric type `target`, as
// the server converts it; nothing when the server refuses it.
std::optional<std::string> NumberFromText(std::string_view value, const SqlType& target) {
    // Traces: for int, " +42 " gives "42" because the plus sign is dropped and the minus sign
    // kept. For decimal, "" is refused, while for the other numeric types it gives "0". For float,
    // "1.5e3" passes unchanged, but "1e" and "1e+" are refused because the exponent has no digits.
    std::string_view s = Trim(value);
    // Bit takes "true" and "false" in any case, and takes an empty text as 0, before the general
    // rules below.
    if (target.base == Base::Bit) {
        if (automation::EqualsNoCase(s, "true")) return "1";
        if (automation::EqualsNoCase(s, "false") || s.empty()) return "0";
    }
    if (s.empty()) {
        if (target.base == Base::Decimal || target.base == Base::Numeric) return std::nullopt;
        return "0";
    }
    std::string number;
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') {
        if (s[i] == '-') number += '-';
        ++i;
    }
    std::size_t digits = 0, point = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            ++digits;
            number += c;
        } else if (c == '.' && !target.IsInteger() && point == 0) {
            ++point;
            number += c;
        } else if ((c == 'e' || c == 'E') && (target.base == Base::Float || target.base == Base::Real) &&
                   digits) {
            number += c;
            if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) number += s[++i];
            if (i + 1 >= s.size()) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // A text of only a sign or a point, such as "-" or ".", holds no digit and is refused.
    if (digits == 0) return std::nullopt;
    // A bit is 0 when the number holds nothing but minus signs, zeros and a point, and 1
    // otherwise. So "-0.00" gives "0" and "2.5" gives "1".
    if (target.base == Base::Bit) return number.find_first_not_of("-0.") == std::string::npos ? "0" : "1";
    return number;
}

// The PostgreSQL type that a column declared with the T-SQL type `t` gets (see PostgresRenderer.h).
std::string PgType(const SqlType& t) {
    // The length suffix exists only for a positive length. Examples: decimal(10,2) gives
    // numeric(10,2), nvarchar(50) gives varchar(50) COLLATE tsql_ci, and a decimal without
    // precision gets 18.
    const std::string length = t.length > 0 ? "(" + std::to_string(t.length) + ")" : "";
    std::string type;
    switch (t.base) {
        case Base::TinyInt:
            type = "tsql_tinyint";
            break;
        case Base::SmallInt:
            type = "smallint";
            break;
        case Base::Int:
            type = "integer";
            break;
        case Base::BigInt:
            type = "bigint";
            break;
        case Base::Bit:
            type = "tsql_bit";
            break;
        case Base::Decimal:
        case Base::Numeric:
            type = "numeric(" + std::to_string(t.precision > 0 ? t.precision : 18) + "," +
                   std::to_string(t.scale) + ")";
            break;
        case Base::Money:
            type = "tsql_money";
            break;
        case Base::SmallMoney:
            type = "tsql_smallmoney";
            break;
        case Base::Float:
            type = "double precision";
            break;
        case Base::Real:
            type = "real";
            break;
        case Base::Char:
        case Base::NChar:
            // A char without a positive length becomes char(1).
            type = "char" + (t.length > 0 ? length : std::string("(1)")) + std::string(kNoCase);
            break;
        case Base::VarChar:
        case Base::NVarChar:
            // A varchar without a positive length becomes unbounded text.
            type = (t.length > 0 ? "varchar" + length : std::string("text")) + std::string(kNoCase);
            break;
        case Base::Text:
        case Base::NText:
            type = "text" + std::string(kNoCase);
            break;
        case Base::DateTime:
            type = "timestamp(3)";
            break;
        case Base::SmallDateTime:
            type = "timestamp(0)";
            break;
        case Base::Binary:
        case Base::VarBinary:
        case Base::Image:
            type = "bytea";
            break;
        case Base::UniqueIdentifier:
            type = "uuid";
            break;
    }
    // Identity columns accept explicit values because of BY DEFAULT, which INSERT ... SELECT into
    // them needs.
    if (t.identity) type += " GENERATED BY DEFAULT AS IDENTITY";
    return type;
}

// The type that CAST gives a value of T-SQL type `t` (no collation, no identity).
std::string CastType(SqlType t) {
    // Clearing identity keeps the GENERATED clause out of a CAST. Because the collation is the
    // suffix, erasing from its start leaves the bare type, for example varchar(20).
    t.identity = false;
    std::string type = PgType(t);
    if (std::size_t c = type.find(kNoCase); c != std::string::npos) type.erase(c);
    return type;
}

// A T-SQL LIKE pattern as a POSIX regular expression (for patterns with [ ] classes, which
// PostgreSQL's LIKE does not know).
std::string LikeRegex(std::string_view pattern, std::optional<char> escape) {
    // The expression is anchored at both ends because LIKE matches the whole value: 'a[bc]%'
    // becomes ^a[bc].*$. `%` becomes .*, `_` becomes a dot, and other regular-expression
    // characters outside a class are backslashed.
    std::string re = "^";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // The escape character makes the next character literal. An escape character in the last
        // place has nothing to escape, so it falls through to the ordinary branch. With `!` as
        // escape, 'x!%' gives ^x%$.
        if (escape && c == *escape && i + 1 < pattern.size()) {
            c = pattern[++i];
            if (std::string_view("\\.^$|()[]{}*+?").find(c) != std::string_view::npos) re += '\\';
            re += c;
        } else if (c == '%') {
            re += ".*";
        } else if (c == '_') {
            re += '.';
        } else if (c == '[') {
            // A `[` without a later `]` is matched literally. A class keeps a leading `^` as
            // negation and passes ranges through, backslashing only `\` and `[` inside it.
            std::size_t close = pattern.find(']', i + 1);
            if (close == std::string_view::npos) {
                re += "\\[";
                continue;
            }
            std::string_view body = pattern.substr(i + 1, close - i - 1);
            re += '[';
            if (body.starts_with('^')) {
                re += '^';
                body.remove_prefix(1);
            }
            for (char b : body) {
                if (b == '\\' || b == '[') re += '\\';
                re += b;
            }
            re += ']';
            i = close;
        } else {
            if (std::string_view("\\.^$|()[]{}*+?").find(c) != std::string_view::npos) re += '\\';
            re += c;
        }
    }
    return re + "$";
}

// Renders the statements of one batch. Holds the binder of the translation and the first `?`
// of the statement being written, so that its marks are numbered from 1.
class Writer {
  public:
    // `text` is the batch text and is held as a view, only for error messages; it must outlive the
    // Writer.
    Writer(const Catalog& catalog, std::string_view text) : binder_(catalog), text_(text) {}

    // Appends the steps of one statement. Setting base_ first means the statement's first `?` is
    // written as $1: a statement whose marks are 3 and 4 gets $1 and $2. A Block recurses, so each
    // inner statement numbers its own marks. A node of any kind not listed adds no step.
    void Statement(const ast::Statement& s, Steps& steps) {
        base_ = s.firstParam;
        std::visit(
            [&](const auto& node) {
                using T = std::decay_t<decltype(node)>;
                if constexpr (std::is_same_v<T, SelectStatement>) {
                    SelectStatementSteps(node, s, steps);
                } else if constexpr (std::is_same_v<T, Insert>) {
                    Push(steps, Step(s, InsertText(node)));
                } else if constexpr (std::is_same_v<T, Update>) {
                    Push(steps, Step(s, UpdateText(node)));
                } else if constexpr (std::is_same_v<T, Delete>) {
                    Push(steps, Step(s, DeleteText(node)));
                } else if constexpr (std::is_same_v<T, AlterTable>) {
                    AlterSteps(node, steps);
                } else if constexpr (std::is_same_v<T, If>) {
                    IfSteps(node, s, steps);
                } else if constexpr (std::is_same_v<T, Block>) {
                    for (const StatementPtr& inner : node.statements) Statement(*inner, steps);
                } else if constexpr (std::is_same_v<T, RaiseError>) {
                    steps.push_back({RaiseErrorStep{node.message, node.severity, node.state}});
                } else if constexpr (std::is_same_v<T, SetIsolation>) {
                    steps.push_back(
                        {SetIsolationStep{node.readUncommitted ? SetIsolationStep::Level::ReadUncommitted
                                                               : SetIsolationStep::Level::ReadCommitted}});
                }
            },
            s.node);
    }

  private:
    // Passes the batch text along so that the error can point at `offset` within it.
    [[noreturn]] void Fail(std::string_view problem, std::string construct, std::size_t offset) const {
        throw SyntaxError(problem, std::move(construct), offset, text_);
    }

    // The step carries the statement's first mark and mark count, matching the $1.. numbering that
    // Expression writes from base_.
    SqlStep Step(const ast::Statement& s, std::string text) const {
        SqlStep step;
        step.text = std::move(text);
        step.firstParam = s.firstParam;
        step.paramCount = s.paramCount;
        return step;
    }
    static void Push(Steps& steps, SqlStep step) { steps.push_back({std::move(step)}); }

    // Unknown output columns (nullopt) give an empty list.
    static std::vector<OutputColumn> Output(const std::optional<std::vector<ColumnInfo>>& columns) {
        std::vector<OutputColumn> out;
        if (columns)
            for (const ColumnInfo& c : *columns) out.push_back({c.name, c.type});
        return out;
    }

    // ---- SELECT --------------------------------------------------------------------------------

    static const Select& Leftmost(const Query& q) {
        if (const auto* u = std::get_if<Union>(&q.node)) return Leftmost(*u->left);
        return std::get<Select>(q.node);
    }

    // True only for a lone `SELECT @@IDENTITY` with no FROM, INTO, WHERE, grouping or ORDER BY.
    // Every other use of @@IDENTITY fails in Expression.
    static bool IsIdentityQuery(const SelectStatement& s) {
        const auto* select = std::get_if<Select>(&s.query->node);
        return select && select->from.empty() && select->items.size() == 1 && !select->items[0].star &&
               std::holds_alternative<Identity>(select->items[0].expr->node) && !select->into &&
               !select->where && select->groupBy.empty() && !select->having && s.orderBy.empty();
    }

    // A SELECT becomes one row-returning step, or, with INTO, a CREATE TABLE, the spelling
    // comments and an INSERT ... SELECT, in that order; the comments and the insert need the table
    // to exist.
    void SelectStatementSteps(const SelectStatement& s, const ast::Statement& statement, Steps& steps) {
        if (IsIdentityQuery(s)) {
            const Select& select = std::get<Select>(s.query->node);
            // The empty scope is enough here because @@IDENTITY reads no table.
            Scope none;
            steps.push_back({IdentityStep{
                {Binder::NameOf(select.items[0]), binder_.TypeOf(*select.items[0].expr, none)}}});
            return;
        }
        const Select& first = Leftmost(*s.query);
        std::string text;
        // The statement's ORDER BY is handed down so that it lands after a UNION's last member, or
        // after the single SELECT's HAVING and before its LIMIT.
        auto columns = QueryText(*s.query, nullptr, text, &s.orderBy);
        if (!first.into) {
            SqlStep step = Step(statement, std::move(text));
            step.returnsRows = true;
            step.columns = Output(columns);
            Push(steps, std::move(step));
            return;
        }
        // SELECT ... INTO: the new table with the declared types of what it receives, then the rows.
        if (!columns)
            Fail("Unsupported SELECT INTO from a table the catalogue does not know", first.into->table,
                 first.into->offset);
        std::string create = "CREATE TABLE " + Quote(first.into->table) + " (";
        std::string names;
        for (std::size_t i = 0; i < columns->size(); ++i) {
            const ColumnInfo& c = (*columns)[i];
            // Each column of the new table needs a name, so an unnamed expression in the select
            // list fails.
            if (c.name.empty())
                Fail("An object or column name is missing or empty in SELECT INTO", first.into->table,
                     first.into->offset);
            if (i > 0) {
                create += ", ";
                names += ", ";
            }
            create += Quote(c.name);
            names += Quote(c.name);
            // A column of unknown type is declared varchar(max). The identity flag is dropped so
            // the new column takes the copied values as plain data.
            SqlType type = c.type.value_or(SqlType::Parse("varchar(max)").value());
            type.identity = false;
            create += " " + PgType(type);
            if (c.notNull) create += " NOT NULL";
        }
        create += ")";
        SqlStep createStep = Step(statement, std::move(create));
        // The CREATE TABLE text holds no marks, so the step binds none, even though the
        // statement's SELECT may have some.
        createStep.paramCount = 0;
        createStep.changesSchema = true;
        Push(steps, std::move(createStep));
        Spellings(first.into->table, *columns, statement.firstParam, steps);
        // The same SELECT text, with its ORDER BY and LIMIT, feeds the insert; its marks keep the
        // numbering from base_.
        Push(steps, Step(statement, "INSERT INTO " + Quote(first.into->table) + " (" + names + ") " + text));
    }

    // Keeps the declared spelling of a new table's name and of its columns where it is not all
    // lower case: the catalogue and SYSOBJECTS give names back as declared.
    static void Spellings(const std::string& table, const std::vector<ColumnInfo>& columns, int firstParam,
                          Steps& steps) {
        // Each comment is a schema-changing step with no marks. Example: a table declared `Orders`
        // gets COMMENT ON TABLE "orders" IS 'Orders', while a column `id` gets none.
        auto keep = [&](std::string text) {
            SqlStep step;
            step.text = std::move(text);
            step.firstParam = firstParam;
            step.changesSchema = true;
            steps.push_back({std::move(step)});
        };
        if (automation::LowerAscii(table) != table)
            keep("COMMENT ON TABLE " + Quote(table) + " IS " + QuoteText(table));
        for (const ColumnInfo& c : columns)
            if (automation::LowerAscii(c.name) != c.name)
                keep("COMMENT ON COLUMN " + Quote(table) + "." + Quote(c.name) + " IS " + QuoteText(c.name));
    }

    // Writes a query; answers its output columns (nothing when a `*` cannot be expanded).
    std::optional<std::vector<ColumnInfo>> QueryText(const Query& q, const Scope* outer, std::string& out,
                                                     const std::vector<OrderItem>* order) {
        // For a UNION, the left member's columns become the result's columns and the right
        // member's are not used. The statement's ORDER BY is rendered once, after both members.
        if (const auto* select = std::get_if<Select>(&q.node)) return SelectText(*select, outer, out, order);
        const auto& u = std::get<Union>(q.node);
        auto columns = MemberText(*u.left, outer, out, true);
        out += u.all ? " UNION ALL " : " UNION ";
        MemberText(*u.right, outer, out, false);
        if (order && !order->empty()) {
            // Union ORDER BY terms are resolved mainly by name against the output columns, and are
            // written without the collation so that they stay the very expressions of the select
            // list.
            Scope none(outer);
            out += " ORDER BY ";
            for (std::size_t i = 0; i < order->size(); ++i) {
                if (i > 0) out += ", ";
                OrderTerm((*order)[i], columns, none, out, false);
            }
        }
        return columns;
    }

    // A member of a UNION: one with LIMIT, or a nested UNION on the right, goes in parentheses.
    std::optional<std::vector<ColumnInfo>> MemberText(const Query& q, const Scope* outer, std::string& out,
                                                      bool leftmost) {
        // A SELECT with TOP is parenthesized so that its LIMIT binds to that member alone. A UNION
        // is parenthesized only on the right, so A UNION (B UNION ALL C) keeps its grouping, while
        // a left-nested union reads the same without parentheses.
        const auto* select = std::get_if<Select>(&q.node);
        bool wrap = select ? select->top.has_value() : !leftmost;
        if (!wrap) return QueryText(q, outer, out, nullptr);
        out += "(";
        auto columns = QueryText(q, outer, out, nullptr);
        out += ")";
        return columns;
    }

    // An ORDER BY term: Nulls first when ascending, as on the server. A text expression gets the
    // collation (a column has it from its declaration) unless `collate` is false: the terms of
    // a UNION or DISTINCT must be the very expressions of the select list.
    void OrderTerm(const OrderItem& item, const std::optional<std::vector<ColumnInfo>>& columns,
                   const Scope& scope, std::string& out, bool collate = true) {
        // An unqualified name equal, in any case, to an output column takes that column's type, so
        // a term naming a select-list alias is typed by its alias; any other term is typed by the
        // binder.
        std::optional<SqlType> type;
        bool named = false;
        if (const auto* ref = std::get_if<ColumnRef>(&item.expr->node);
            ref && ref->qualifier.empty() && columns) {
            for (const ColumnInfo& c : *columns)
                if (automation::EqualsNoCase(c.name, ref->name)) {
                    type = c.type;
                    named = true;
                    break;
                }
        }
        if (!named) type = binder_.TypeOf(*item.expr, scope);
        Expression(*item.expr, scope, out);
        // A column reference already has the collation from its declaration; a computed text term
        // needs it added.
        if (collate && IsText(type) && !std::holds_alternative<ColumnRef>(item.expr->node)) out += kNoCase;
        // The server sorts nulls lowest, while PostgreSQL puts them last in ascending order. So
        // ASC gets NULLS FIRST, and `name DESC` gives "name" DESC NULLS LAST.
        out += item.descending ? " DESC NULLS LAST" : " NULLS FIRST";
    }

    std::optional<std::vector<ColumnInfo>> SelectText(const Select& s, const Scope* outer, std::string& out,
                                                      const std::vector<OrderItem>* order) {
        // The FROM scope is chained to `outer` so that a subquery's condition can refer to columns
        // of the query around it.
        Scope scope = binder_.ScopeOf(s.from, outer);
        out += "SELECT ";
        if (s.distinct) out += "DISTINCT ";
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            if (i > 0) out += ", ";
            const SelectItem& item = s.items[i];
            if (item.star) {
                // Each expanded column is qualified by its source and aliased to its own name. A
                // `*` the binder cannot expand is written as it stands, and the output columns
                // stay unknown.
                auto expanded = binder_.ExpandStar(item, scope);
                if (!expanded) {
                    out += item.starQualifier.empty() ? "*" : Quote(item.starQualifier) + ".*";
                    continue;
                }
                for (std::size_t k = 0; k < expanded->size(); ++k) {
                    const StarColumn& c = (*expanded)[k];
                    if (k > 0) out += ", ";
                    out += Quote(c.source) + "." + Quote(c.column.name) + " AS " + Quote(c.column.name);
                }
                continue;
            }
            Expression(*item.expr, scope, out);
            std::string name = Binder::NameOf(item);
            // An expression without a derivable name gets no alias and leaves PostgreSQL to name
            // the column.
            if (!name.empty()) out += " AS " + Quote(name);
        }
        if (!s.from.empty()) {
            out += " FROM ";
            for (std::size_t i = 0; i < s.from.size(); ++i) {
                if (i > 0) out += ", ";
                SourceText(*s.from[i], scope, out);
            }
        }
        if (s.where) {
            out += " WHERE ";
            Expression(*s.where, scope, out);
        }
        if (!s.groupBy.empty()) {
            out += " GROUP BY ";
            for (std::size_t i = 0; i < s.groupBy.size(); ++i) {
                if (i > 0) out += ", ";
                Expression(*s.groupBy[i], scope, out);
            }
        }
        if (s.having) {
            out += " HAVING ";
            Expression(*s.having, scope, out);
        }
        // The columns are found after the clauses are written and feed OrderTerm's name lookup.
        // Under DISTINCT, order terms get no collation, since they must match the select list.
        auto columns = binder_.ColumnsOf(s, scope);
        if (order && !order->empty()) {
            out += " ORDER BY ";
            for (std::size_t i = 0; i < order->size(); ++i) {
                if (i > 0) out += ", ";
                OrderTerm((*order)[i], columns, scope, out, !s.distinct);
            }
        }
        // TOP n becomes LIMIT n, placed after ORDER BY as PostgreSQL requires.
        if (s.top) out += " LIMIT " + std::to_string(*s.top);
        return columns;
    }

    void SourceText(const TableSource& source, const Scope& scope, std::string& out) {
        if (const auto* t = std::get_if<TableRef>(&source.node)) {
            // The system object list is read from the table "sysobjects" under the alias, or the
            // name as written, so that qualified references in the query still resolve.
            if (Binder::IsSystemObjects(t->name)) {
                out += "\"sysobjects\" AS " + Quote(t->alias.empty() ? t->name.table : t->alias);
                return;
            }
            out += Quote(t->name.table);
            if (!t->alias.empty()) out += " AS " + Quote(t->alias);
        } else if (const auto* d = std::get_if<DerivedTable>(&source.node)) {
            out += "(";
            // A derived table sees only the enclosing query's scope, not the other sources of its
            // own FROM.
            QueryText(*d->query, scope.Outer(), out, nullptr);
            out += ")";
            // A derived table always gets an alias; one without a name is called "__derived".
            out += " AS " + (d->alias.empty() ? std::string("\"__derived\"") : Quote(d->alias));
        } else {
            const auto& j = std::get<Join>(source.node);
            SourceText(*j.left, scope, out);
            switch (j.kind) {
                case Join::Kind::Inner:
                    out += " INNER JOIN ";
                    break;
                case Join::Kind::Left:
                    out += " LEFT JOIN ";
                    break;
                case Join::Kind::Right:
                    out += " RIGHT JOIN ";
                    break;
                case Join::Kind::Full:
                    out += " FULL JOIN ";
                    break;
                case Join::Kind::Cross:
                    out += " CROSS JOIN ";
                    break;
            }
            // A join on the right is parenthesized to keep its grouping; a CROSS JOIN has no ON
            // clause.
            bool nested = std::holds_alternative<Join>(j.right->node);
            if (nested) out += "(";
            SourceText(*j.right, scope, out);
            if (nested) out += ")";
            if (j.on) {
                out += " ON ";
                Expression(*j.on, scope, out);
            }
        }
    }

    // ---- INSERT, UPDATE, DELETE ----------------------------------------------------------------

    std::optional<SqlType> ColumnType(const std::vector<ColumnInfo>* columns, std::string_view name) {
        // No list, or no column of that name in any case, gives nullopt, and Converted then writes
        // the value unconverted.
        if (columns)
            for (const ColumnInfo& c : *columns)
                if (automation::EqualsNoCase(c.name, name)) return c.type;
        return std::nullopt;
    }

    std::string InsertText(const Insert& insert) {
        // `table` is null when the catalogue does not know the table; then no column list is added
        // and the values go unconverted.
        const std::vector<ColumnInfo>* table = binder_.TableColumns(insert.table.table);
        std::vector<std::string> names = insert.columns;
        if (names.empty() && table) {
            // Without a column list the server fills every column but the identity.
            for (const ColumnInfo& c : *table)
                if (!c.type || !c.type->identity) names.push_back(c.name);
        }
        std::string out = "INSERT INTO " + Quote(insert.table.table);
        if (!names.empty()) {
            out += " (";
            for (std::size_t i = 0; i < names.size(); ++i) out += (i > 0 ? ", " : "") + Quote(names[i]);
            out += ")";
        }
        // INSERT ... SELECT writes the query as it stands; its values are not converted to the
        // column types.
        if (insert.query) {
            out += " ";
            QueryText(*insert.query, nullptr, out, nullptr);
            return out;
        }
        Scope none;
        out += " VALUES ";
        for (std::size_t r = 0; r < insert.rows.size(); ++r) {
            const auto& row = insert.rows[r];
            out += r > 0 ? ", (" : "(";
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i > 0) out += ", ";
                // Each VALUES item is converted to its column's type, so ' 12 ' into an int column
                // is written 12. Items beyond the named columns are written as they are.
                std::optional<SqlType> target = i < names.size() ? ColumnType(table, names[i]) : std::nullopt;
                Converted(*row[i], target, none, out);
            }
            out += ")";
        }
        return out;
    }

    // Collects the tables that a FROM clause names.
    static void TableRefs(const TableSource& s, std::vector<const TableRef*>& out) {
        // Derived tables are skipped: only base tables can be the target.
        if (const auto* t = std::get_if<TableRef>(&s.node)) {
            out.push_back(t);
        } else if (const auto* j = std::get_if<Join>(&s.node)) {
            TableRefs(*j->left, out);
            TableRefs(*j->right, out);
        }
    }

    // The FROM entry that UPDATE's or DELETE's target names, as the server reads it: an alias,
    // else the one entry that reads the target table (the unaliased one when there are more);
    // null when FROM does not read the table (the target then joins FROM by itself).
    const TableRef* TargetOf(const ObjectName& target, const std::vector<SourcePtr>& from) const {
        // An alias match wins; then the sole FROM entry of that table; then the sole unaliased one
        // among several. FROM t a JOIN t picks the unaliased t, while FROM t a JOIN t b is
        // ambiguous and fails. Null means the target is not in FROM.
        std::vector<const TableRef*> refs;
        for (const SourcePtr& s : from) TableRefs(*s, refs);
        for (const TableRef* t : refs)
            if (automation::EqualsNoCase(t->alias, target.table)) return t;
        std::vector<const TableRef*> same;
        for (const TableRef* t : refs)
            if (automation::EqualsNoCase(t->name.table, target.table)) same.push_back(t);
        if (same.size() == 1) return same.front();
        const TableRef* unaliased = nullptr;
        int count = 0;
        for (const TableRef* t : same)
            if (t->alias.empty()) {
                unaliased = t;
                ++count;
            }
        if (count == 1) return unaliased;
        if (!same.empty()) Fail("The UPDATE or DELETE target is ambiguous", target.table, target.offset);
        return nullptr;
    }

    // Built by TargetFrom, which leaves `from` empty of the target when FROM already reads it.
    struct Target {
        std::string table;      // the table written to
        std::string qualifier;  // how FROM names it
        Scope scope;
        std::string from;  // the FROM list, rendered, with the target joined in when needed
    };

    // The target may not be the system object list.
    Target TargetFrom(const ObjectName& target, const std::vector<SourcePtr>& from) {
        const TableRef* ref = TargetOf(target, from);
        Target t;
        if (ref && (Binder::IsSystemObjects(ref->name)))
            Fail("Unsupported change of", ref->name.table, ref->name.offset);
        t.table = ref ? ref->name.table : target.table;
        t.qualifier = ref ? (ref->alias.empty() ? ref->name.table : ref->alias) : target.table;
        // A target missing from FROM is put first in the scope and in the FROM list, ahead of the
        // comma-separated FROM entries, so it is cross-joined with them as the server joins it.
        if (!ref) {
            t.scope.Add(binder_.SourceOf(target, {}));
            t.from = Quote(target.table);
        }
        for (const SourcePtr& s : from) binder_.AddSource(*s, t.scope);
        for (const SourcePtr& s : from) {
            if (!t.from.empty()) t.from += ", ";
            SourceText(*s, t.scope, t.from);
        }
        return t;
    }

    // A SET column may be qualified only by the target's name or alias, compared without regard to
    // case.
    void CheckQualifier(const Assignment& a, std::string_view target) const {
        if (!a.qualifier.empty() && !automation::EqualsNoCase(a.qualifier, target))
            Fail("The multi-part identifier could not be bound", a.qualifier + "." + a.column, a.offset);
    }

    // Without FROM the target is the only source, and each new value is converted to its column's
    // type.
    std::string UpdateText(const Update& update) {
        if (update.from.empty()) {
            Scope scope;
            scope.Add(binder_.SourceOf(update.target, {}));
            const std::vector<ColumnInfo>& columns = scope.Sources().front().columns;
            std::string out = "UPDATE " + Quote(update.target.table) + " SET ";
            for (std::size_t i = 0; i < update.assignments.size(); ++i) {
                const Assignment& a = update.assignments[i];
                CheckQualifier(a, update.target.table);
                if (i > 0) out += ", ";
                out += Quote(a.column) + " = ";
                Converted(*a.value, ColumnType(&columns, a.column), scope, out);
            }
            if (update.where) {
                out += " WHERE ";
                Expression(*update.where, scope, out);
            }
            return out;
        }
        // UPDATE ... FROM: the new values are computed over the server's FROM clause, keyed by the
        // target's row address (ctid), and written to the target table from there.
        Target target = TargetFrom(update.target, update.from);
        const std::vector<ColumnInfo>* columns = binder_.TableColumns(target.table);
        std::string derived = "SELECT " + Quote(target.qualifier) + ".ctid AS " + std::string(kRowIdColumn);
        std::string out = "UPDATE " + Quote(target.table) + " AS " + std::string(kTargetAlias) + " SET ";
        for (std::size_t i = 0; i < update.assignments.size(); ++i) {
            const Assignment& a = update.assignments[i];
            CheckQualifier(a, target.qualifier);
            std::string value = "\"__v" + std::to_string(i + 1) + "\"";
            derived += ", ";
            Converted(*a.value, ColumnType(columns, a.column), target.scope, derived);
            derived += " AS " + value;
            out += (i > 0 ? ", " : "") + Quote(a.column) + " = " + std::string(kSourceAlias) + "." + value;
        }
        derived += " FROM " + target.from;
        if (update.where) {
            derived += " WHERE ";
            Expression(*update.where, target.scope, derived);
        }
        out += " FROM (" + derived + ") AS " + std::string(kSourceAlias) + " WHERE " +
               std::string(kTargetAlias) + ".ctid = " + std::string(kSourceAlias) + "." +
               std::string(kRowIdColumn);
        return out;
    }

    std::string DeleteText(const Delete& del) {
        if (del.from.empty()) {
            Scope scope;
            scope.Add(binder_.SourceOf(del.target, {}));
            std::string out = "DELETE FROM " + Quote(del.target.table);
            if (del.where) {
                out += " WHERE ";
                Expression(*del.where, scope, out);
            }
            return out;
        }
        // Rows are deleted when their ctid is among those that the server's FROM and WHERE select
        // through the target's qualifier.
        Target target = TargetFrom(del.target, del.from);
        std::string out = "DELETE FROM " + Quote(target.table) + " WHERE ctid IN (SELECT " +
                          Quote(target.qualifier) + ".ctid FROM " + target.from;
        if (del.where) {
            out += " WHERE ";
            Expression(*del.where, target.scope, out);
        }
        return out + ")";
    }

    // ---- ALTER TABLE, IF -----------------------------------------------------------------------

    void AlterSteps(const AlterTable& alter, Steps& steps) {
        // Each added or dropped column gets a schema-changing step of its own. A step holds no
        // marks, but takes base_ as its first mark.
        std::string table = Quote(alter.table.table);
        switch (alter.action) {
            case AlterTable::Action::AddColumns:
                for (const ColumnDefinition& c : alter.columns) {
                    SqlStep step;
                    step.text =
                        "ALTER TABLE " + table + " ADD COLUMN " + Quote(c.name) + " " + PgType(c.type);
                    if (c.notNull) step.text += " NOT NULL";
                    step.changesSchema = true;
                    step.firstParam = base_;
                    Push(steps, std::move(step));
                    // The spelling comment follows its column's ADD, which it needs.
                    Spellings(alter.table.table, {ColumnInfo{c.name, c.type, c.notNull}}, base_, steps);
                }
                break;
            case AlterTable::Action::AlterColumn: {
                // Only the first column definition is used. One statement changes the type through
                // the USING conversion and sets or drops NOT NULL.
                const ColumnDefinition& c = alter.columns.front();
                SqlStep step;
                step.text = "ALTER TABLE " + table + " ALTER COLUMN " + Quote(c.name) + " TYPE " +
                            PgType(c.type) + " USING " + ColumnConversion(alter.table.table, c) +
                            ", ALTER COLUMN " + Quote(c.name) +
                            (c.notNull ? " SET NOT NULL" : " DROP NOT NULL");
                step.changesSchema = true;
                step.firstParam = base_;
                Push(steps, std::move(step));
                break;
            }
            case AlterTable::Action::DropColumns:
                for (const std::string& c : alter.dropped) {
                    SqlStep step;
                    step.text = "ALTER TABLE " + table + " DROP COLUMN " + Quote(c);
                    step.changesSchema = true;
                    step.firstParam = base_;
                    Push(steps, std::move(step));
                }
                break;
        }
    }

    // The values of a column whose type ALTER COLUMN changes, as the server converts them: text
    // to an integer type takes '' as 0, a number to bit is 1 unless 0, text to a shorter text
    // fails when a value does not fit (the assignment's own check), anything else is CAST.
    std::string ColumnConversion(const std::string& table, const ColumnDefinition& c) {
        // The old type is read from the catalogue as it stands when rendering; an unknown old type
        // makes a text target CAST from whatever is there.
        const std::string column = Quote(c.name);
        std::optional<SqlType> old = ColumnType(binder_.TableColumns(table), c.name);
        const SqlType& to = c.type;
        // Text to text passes the column unchanged, so values that are too long for the new length
        // fail under PostgreSQL's own check.
        if (to.IsText()) return IsText(old) ? column : "CAST(" + column + " AS text)";
        if (to.base == Base::Bit)
            return "CASE WHEN " + column + " IS NULL THEN NULL WHEN CAST(" + column +
                   " AS numeric) <> 0 THEN 1 ELSE 0 END";
        // Example for varchar to int: CAST(CASE WHEN btrim("c") = '' THEN '0' ELSE btrim("c") END
        // AS integer), so a blank value becomes 0.
        if (IsText(old) && to.IsInteger())
            return "CAST(CASE WHEN btrim(" + column + ") = '' THEN '0' ELSE btrim(" + column + ") END AS " +
                   CastType(to) + ")";
        if (IsText(old) && to.IsNumeric()) return "CAST(btrim(" + column + ") AS " + CastType(to) + ")";
        return "CAST(" + column + " AS " + CastType(to) + ")";
    }

    // The condition's marks are the ones before the THEN statement's first mark. It is rendered
    // before the branches because Statement resets base_; at this point base_ is still the IF's
    // first mark. The condition returns one unnamed column, 1 or 0.
    void IfSteps(const If& node, const ast::Statement& statement, Steps& steps) {
        IfStep step;
        step.condition.firstParam = statement.firstParam;
        step.condition.paramCount = node.then->firstParam - statement.firstParam;
        step.condition.returnsRows = true;
        step.condition.columns = {{std::string(), SqlType{}}};
        // The condition reads no FROM; an EXISTS inside it builds its own scope.
        Scope none;
        step.condition.text = "SELECT CASE WHEN ";
        Expression(*node.condition, none, step.condition.text);
        step.condition.text += " THEN 1 ELSE 0 END";
        Statement(*node.then, step.thenSteps);
        if (node.otherwise) Statement(*node.otherwise, step.elseSteps);
        steps.push_back({std::move(step)});
    }

    // ---- expressions ---------------------------------------------------------------------------

    void LiteralText(const Literal& l, std::string& out) const {
        switch (l.kind) {
            case Literal::Kind::Integer:
            case Literal::Kind::Decimal:
            case Literal::Kind::Float:
                out += l.text;
                break;
            case Literal::Kind::String:
            case Literal::Kind::UnicodeString:
                out += QuoteText(l.text);
                break;
            // The first two characters of the literal's text are dropped. An odd digit count gets
            // a leading zero, so a literal whose digits are ABC gives '\x0ABC'::bytea.
            case Literal::Kind::Binary: {
                std::string hex = l.text.substr(2);
                if (hex.size() % 2) hex.insert(hex.begin(), '0');
                out += "'\\x" + hex + "'::bytea";
                break;
            }
            case Literal::Kind::Null:
                out += "NULL";
                break;
        }
    }

    // `e` as the server converts it into a value of type `target` (a comparison partner of higher
    // precedence, the column of an assignment, ISNULL's first argument). `truncate` cuts text to
    // the target's length.
    void Converted(const Expr& e, const std::optional<SqlType>& target, const Scope& scope, std::string& out,
                   bool truncate = false) {
        // Without a target type the value is written unconverted.
        if (!target) return Expression(e, scope, out);
        std::optional<SqlType> own = binder_.TypeOf(e, scope);
        const Literal* text = TextLiteral(e);
        if (target->IsDateTime()) {
            // A text literal is checked and normalized to a date while rendering, so a bad date
            // fails before anything runs. A `?` or a text expression is cast at run time; any
            // other value is written as it is.
            if (text) {
                std::optional<std::string> stored = StoredDateTime(text->text);
                if (!stored)
                    Fail("Conversion failed when converting date and/or time from the text", text->text,
                         e.offset);
                out += "CAST(" + QuoteText(*stored) + " AS timestamp)";
            } else if (std::holds_alternative<Parameter>(e.node) || IsText(own)) {
                out += "CAST(";
                Expression(e, scope, out);
                out += " AS timestamp)";
            } else {
                Expression(e, scope, out);
            }
            return;
        }
        if (target->IsNumeric()) {
            // A text literal converts while rendering and may fail. A number literal meets bit as
            // 0 or 1: 5 gives "1", and a literal NumberFromText refuses, such as a float to bit,
            // also gives "1". A text expression is cast to integer or numeric.
            if (text) {
                std::optional<std::string> number = NumberFromText(text->text, *target);
                if (!number)
                    Fail("Conversion failed when converting to " + target->ToString() + " the text",
                         text->text, e.offset);
                out += *number;
            } else if (const Literal* n = NumberLiteral(e); n && target->base == Base::Bit) {
                out += NumberFromText(n->text, *target).value_or("1");
            } else if (IsText(own)) {
                out += "CAST(";
                Expression(e, scope, out);
                out += target->IsInteger() ? " AS integer)" : " AS numeric)";
            } else {
                Expression(e, scope, out);
            }
            return;
        }
        if (target->IsText()) {
            // A number literal meeting text becomes its own text: 12 gives '12'.
            if (const Literal* n = NumberLiteral(e)) {
                out += QuoteText(n->text);
                return;
            }
            // Truncation is asked for only by ISNULL. A text literal is cut to the length in
            // characters. Any other value is cut with substr unless it is known text no longer
            // than the target.
            if (truncate && target->length > 0) {
                if (text) {
                    out += QuoteText(Utf8Prefix(text->text, target->length));
                    return;
                }
                if (!IsText(own) || own->length <= 0 || own->length > target->length) {
                    out += "substr(CAST(";
                    Expression(e, scope, out);
                    out += " AS text), 1, " + std::to_string(target->length) + ")";
                    return;
                }
            }
            // A value of known non-text type is cast to text.
            if (own && !own->IsText()) {  // a number or date meets text as its text
                out += "CAST(";
                Expression(e, scope, out);
                out += " AS text)";
                return;
            }
        }
        Expression(e, scope, out);
    }

    // Counts characters by their UTF-8 lead bytes, any byte not of the form 10xxxxxx, and stops at
    // the lead byte of the character after the last one kept. "héllo" with 3 keeps "hél", four
    // bytes; with 0 it keeps nothing.
    static std::string Utf8Prefix(std::string_view s, int characters) {
        std::size_t i = 0;
        int n = 0;
        while (i < s.size()) {
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
                if (n == characters) break;
                ++n;
            }
            ++i;
        }
        return std::string(s.substr(0, i));
    }

    // Plain writes both sides as they are; ConvertLeft and ConvertRight convert that side to the
    // other side's type; NoCase compares text with the case-blind collation.
    enum class Meeting { Plain, ConvertLeft, ConvertRight, NoCase };

    // How two values meet in a comparison: the side of lower precedence is converted to the
    // other's type, text meets text without regard to case.
    static Meeting MeetingOf(const std::optional<SqlType>& l, const std::optional<SqlType>& r) {
        // The date side wins, then the number side. Text against text, or against an unknown type
        // such as `?`, meets without regard to case. Example: an int column = '5' converts the
        // right side and writes 5.
        if (IsDate(l) && !IsDate(r)) return Meeting::ConvertRight;
        if (IsDate(r) && !IsDate(l)) return Meeting::ConvertLeft;
        if (IsText(l) && IsNumber(r)) return Meeting::ConvertLeft;
        if (IsText(r) && IsNumber(l)) return Meeting::ConvertRight;
        if ((IsText(l) && (IsText(r) || !r)) || (IsText(r) && !l)) return Meeting::NoCase;
        return Meeting::Plain;
    }

    // `op` is one of the comparison operators; any one not matched by the cases below is written
    // as >=.
    void Comparison(const Binary& b, const Scope& scope, std::string& out) {
        auto l = binder_.TypeOf(*b.left, scope);
        auto r = binder_.TypeOf(*b.right, scope);
        Meeting m = MeetingOf(l, r);
        out += "(";
        if (m == Meeting::ConvertLeft)
            Converted(*b.left, r, scope, out);
        else
            Expression(*b.left, scope, out);
        switch (b.op) {
            case Binary::Op::Equal:
                out += " = ";
                break;
            case Binary::Op::NotEqual:
                out += " <> ";
                break;
            case Binary::Op::Less:
                out += " < ";
                break;
            case Binary::Op::Greater:
                out += " > ";
                break;
            case Binary::Op::LessEqual:
                out += " <= ";
                break;
            default:
                out += " >= ";
                break;
        }
        if (m == Meeting::ConvertRight)
            Converted(*b.right, l, scope, out);
        else
            Expression(*b.right, scope, out);
        // A collation given explicitly on one operand sets the collation of the whole comparison
        // in PostgreSQL.
        if (m == Meeting::NoCase) out += kNoCase;
        out += ")";
    }

    // The operand of IN, BETWEEN or a simple CASE, with the items it is compared with.
    void Operand(const Expr& operand, const std::optional<SqlType>& type, const Scope& scope,
                 std::string& out) {
        // The collation follows the operand, so every comparison against the items is case-blind
        // when the operand is text.
        Expression(operand, scope, out);
        if (IsText(type)) out += kNoCase;
    }
    void Item(const Expr& item, const std::optional<SqlType>& operandType, const Scope& scope,
              std::string& out) {
        // Only the item side is converted, to the operand's type; when the operand has the lower
        // precedence, the item is written as it is.
        Meeting m = MeetingOf(operandType, binder_.TypeOf(item, scope));
        if (m == Meeting::ConvertRight)
            Converted(item, operandType, scope, out);
        else
            Expression(item, scope, out);
    }

    // Arithmetic on a datetime value is not rendered.
    void Arithmetic(const Binary& b, const Scope& scope, std::string& out) {
        auto l = binder_.TypeOf(*b.left, scope);
        auto r = binder_.TypeOf(*b.right, scope);
        if (IsDate(l) || IsDate(r))
            Fail("Unsupported arithmetic on a datetime value, near", std::string(SourceAt(b.left->offset)),
                 b.left->offset);
        auto side = [&](const Expr& e, const std::optional<SqlType>& own,
                        const std::optional<SqlType>& other) {
            // A text operand meeting a number is converted to that number's type: '1' + 2 gives (1
            // + 2).
            if (IsText(own) && IsNumber(other))
                Converted(e, other, scope, out);
            else
                Expression(e, scope, out);
        };
        switch (b.op) {
            case Binary::Op::Add:
                if (IsText(l) && IsText(r)) {
                    out += "(";
                    Expression(*b.left, scope, out);
                    out += " || ";
                    Expression(*b.right, scope, out);
                    out += ")";
                } else if ((IsNumber(l) || IsText(l)) && (IsNumber(r) || IsText(r))) {
                    out += "(";
                    side(*b.left, l, r);
                    out += " + ";
                    side(*b.right, r, l);
                    out += ")";
                } else if (IsText(l) || IsText(r)) {
                    // Text meets a value typed only at run time (a `?`, NULL): concatenation.
                    out += "(CAST(";
                    Expression(*b.left, scope, out);
                    out += " AS text) || CAST(";
                    Expression(*b.right, scope, out);
                    out += " AS text))";
                } else {
                    out += "(";
                    Expression(*b.left, scope, out);
                    out += " + ";
                    Expression(*b.right, scope, out);
                    out += ")";
                }
                return;
            default:
                break;
        }
        // PostgreSQL divides integers as the server does (truncating, failing on a zero divisor).
        std::string_view op = b.op == Binary::Op::Subtract   ? " - "
                              : b.op == Binary::Op::Multiply ? " * "
                              : b.op == Binary::Op::Divide   ? " / "
                              : b.op == Binary::Op::Modulo   ? " % "
                              : b.op == Binary::Op::BitAnd   ? " & "
                              : b.op == Binary::Op::BitXor   ? " # "
                                                             : " | ";
        out += "(";
        side(*b.left, l, r);
        out += op;
        side(*b.right, r, l);
        out += ")";
    }

    // At most 20 characters from `offset`, stopping at a line end, to quote the source in an error
    // message.
    std::string_view SourceAt(std::size_t offset) const {
        std::size_t end = offset;
        while (end < text_.size() && end - offset < 20 && text_[end] != '\n' && text_[end] != '\r') ++end;
        return text_.substr(offset, end - offset);
    }

    void Call(std::string_view name, const std::vector<ExprPtr>& args, const Scope& scope, std::string& out) {
        out += name;
        out += "(";
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i > 0) out += ", ";
            Expression(*args[i], scope, out);
        }
        out += ")";
    }

    // ROUND(x, n) with a whole number n; below 0 it rounds to tens, hundreds ...
    void RoundText(const Function& f, const Scope& scope, std::string& out) {
        const Expr& length = *f.args[1];
        const Literal* digits = NumberLiteral(length);
        bool negative = false;
        if (const auto* u = std::get_if<Unary>(&length.node); u && u->op == Unary::Op::Negate) {
            digits = NumberLiteral(*u->operand);
            negative = true;
        }
        int places = 0;
        if (!digits || digits->kind != Literal::Kind::Integer ||
            std::from_chars(digits->text.data(), digits->text.data() + digits->text.size(), places).ec !=
                std::errc{} ||
            places > 38)
            Fail("Unsupported ROUND length (a whole number up to 38 is needed), near",
                 std::string(SourceAt(length.offset)), length.offset);
        // PostgreSQL rounds numeric half away from zero, as the server does, also to tens
        // (a negative length); the result keeps the type of the value rounded.
        auto type = binder_.TypeOf(*f.args[0], scope);
        // Example: ROUND(price, 2) on a float gives CAST(round(CAST("price" AS numeric), 2) AS
        // double precision). A value of unknown type is cast back to numeric.
        const bool exact = type && (type->base == Base::Decimal || type->base == Base::Numeric ||
                                    type->base == Base::Money || type->base == Base::SmallMoney);
        out += exact ? "(round(CAST(" : "CAST(round(CAST(";
        Expression(*f.args[0], scope, out);
        out += " AS numeric), " + std::string(negative ? "-" : "") + std::to_string(places) + ")";
        out += exact ? ")" : " AS " + (type ? CastType(*type) : std::string("numeric")) + ")";
    }

    void FunctionText(const Function& f, const Expr& e, const Scope& scope, std::string& out) {
        const std::string& n = f.name;
        // coalesce gets a second value converted and cut to the first argument's type, as ISNULL
        // takes the first argument's type.
        if (n == "ISNULL") {
            out += "coalesce(";
            Expression(*f.args[0], scope, out);
            out += ", ";
            Converted(*f.args[1], binder_.TypeOf(*f.args[0], scope), scope, out, /*truncate=*/true);
            out += ")";
        } else if (n == "COUNT" || n == "MAX" || n == "MIN" || n == "SUM" || n == "AVG") {
            auto type = f.star ? std::nullopt : binder_.TypeOf(*f.args[0], scope);
            // PostgreSQL's avg of integers is numeric; trunc and the cast give the truncated
            // integer average.
            bool integerAverage = n == "AVG" && type && type->IsInteger();
            if (integerAverage) out += "CAST(trunc(";
            out += n == "COUNT" ? "count("
                   : n == "MAX" ? "max("
                   : n == "MIN" ? "min("
                   : n == "SUM" ? "sum("
                                : "avg(";
            if (f.distinct) out += "DISTINCT ";
            if (f.star) {
                out += "*";
            } else {
                Expression(*f.args[0], scope, out);
                // MAX and MIN of text pick their extreme without regard to case.
                if ((n == "MAX" || n == "MIN") && IsText(type)) out += kNoCase;
            }
            out += ")";
            if (integerAverage) out += ") AS integer)";
        } else if (n == "ROUND") {
            RoundText(f, scope, out);
        } else if (n == "ABS") {
            Call("abs", f.args, scope, out);
        } else if (n == "CHARINDEX") {
            // charindex, len and object_id are called by name and must exist in the database.
            TextCall("charindex", f.args, scope, out, 2);
        } else if (n == "REVERSE") {
            TextCall("reverse", f.args, scope, out, 1);
        } else if (n == "SUBSTRING") {
            // The standard's SUBSTRING counts a start below 1 as the server does.
            out += "substring(CAST(";
            Expression(*f.args[0], scope, out);
            out += " AS text) FROM ";
            Expression(*f.args[1], scope, out);
            out += " FOR ";
            Expression(*f.args[2], scope, out);
            out += ")";
        } else if (n == "LEN") {
            TextCall("len", f.args, scope, out, 1);
        } else if (n == "DATALENGTH") {
            // Binary values count their bytes and other known non-text values their stored size.
            // Text, or a value of unknown type, counts the bytes of its text, doubled for a
            // Unicode type.
            auto type = binder_.TypeOf(*f.args[0], scope);
            if (type && type->IsBinary()) {
                Call("octet_length", f.args, scope, out);
            } else if (type && !type->IsText()) {
                Call("pg_column_size", f.args, scope, out);
            } else {
                out += "(octet_length(CAST(";
                Expression(*f.args[0], scope, out);
                out += type && type->IsUnicode() ? " AS text)) * 2)" : " AS text)))";
            }
        } else if (n == "UPPER" || n == "LOWER") {
            TextCall(n == "UPPER" ? "upper" : "lower", f.args, scope, out, 1);
        } else if (n == "LTRIM" || n == "RTRIM") {
            // Only blanks are stripped, as the server's LTRIM and RTRIM do; tabs and line breaks
            // stay.
            out += n == "LTRIM" ? "ltrim(CAST(" : "rtrim(CAST(";
            Expression(*f.args[0], scope, out);
            out += " AS text), ' ')";
        } else if (n == "OBJECT_ID") {
            Call("object_id", f.args, scope, out);
        } else {
            Fail("Unsupported function", n, e.offset);
        }
    }

    // A call whose first `texts` arguments are text (numbers are written as text, as the server
    // converts them).
    void TextCall(std::string_view name, const std::vector<ExprPtr>& args, const Scope& scope,
                  std::string& out, std::size_t texts) {
        // Example: CHARINDEX(5, col) gives charindex(CAST(5 AS text), CAST("col" AS text));
        // arguments past `texts`, such as a start position, are left as they are.
        out += name;
        out += "(";
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i > 0) out += ", ";
            if (i < texts) out += "CAST(";
            Expression(*args[i], scope, out);
            if (i < texts) out += " AS text)";
        }
        out += ")";
    }

    void ConvertText(const Convert& c, const Scope& scope, std::string& out) {
        const SqlType& t = c.type;
        const Expr& x = *c.operand;
        auto own = binder_.TypeOf(x, scope);
        // A value that is already a date is written as it is; anything else is cast to
        // timestamp(3) or timestamp(0).
        if (t.IsDateTime()) {
            if (IsDate(own)) return Expression(x, scope, out);
            out += "CAST(";
            Expression(x, scope, out);
            out += " AS " + CastType(t) + ")";
        } else if (t.base == Base::Bit) {
            // The converted value appears twice in the CASE, so its marks are also written twice,
            // with the same numbers.
            std::string value;
            Converted(x, t, scope, value);
            out += "(CASE WHEN " + value + " IS NULL THEN NULL WHEN " + value + " <> 0 THEN 1 ELSE 0 END)";
        } else if (t.IsNumeric()) {
            // CAST to an integer type rounds; the server truncates.
            const bool truncate = t.IsInteger() && !(own && own->IsInteger());
            out += "CAST(";
            if (truncate) out += "trunc(CAST(";
            Converted(x, t, scope, out);
            if (truncate) out += " AS numeric))";
            out += " AS " + CastType(t) + ")";
        } else if (t.IsBinary()) {
            // Text becomes the bytes of its UTF-8 encoding.
            if (IsText(own)) {
                out += "convert_to(";
                Expression(x, scope, out);
                out += ", 'UTF8')";
            } else {
                out += "CAST(";
                Expression(x, scope, out);
                out += " AS bytea)";
            }
        } else {
            // A text type without a length is cut to 30 characters: CONVERT(varchar, 12345) gives
            // substr(CAST(12345 AS text), 1, 30). A length below zero keeps the whole text.
            int length = t.length == 0 ? 30 : t.length;
            if (length > 0) out += "substr(";
            out += "CAST(";
            Expression(x, scope, out);
            out += " AS text)";
            if (length > 0) out += ", 1, " + std::to_string(length) + ")";
        }
    }

    void CaseText(const Case& c, const Scope& scope, std::string& out) {
        out += "CASE ";
        // A simple CASE types its operand once; each WHEN value is then converted to it by Item,
        // and text compares without regard to case.
        std::optional<SqlType> operandType;
        if (c.operand) {
            operandType = binder_.TypeOf(*c.operand, scope);
            Operand(*c.operand, operandType, scope, out);
            out += " ";
        }
        for (const auto& [when, then] : c.whens) {
            out += "WHEN ";
            if (c.operand)
                Item(*when, operandType, scope, out);
            else
                Expression(*when, scope, out);
            out += " THEN ";
            Expression(*then, scope, out);
            out += " ";
        }
        if (c.otherwise) {
            out += "ELSE ";
            Expression(*c.otherwise, scope, out);
            out += " ";
        }
        out += "END";
    }

    // LIKE without regard to case: ILIKE under the database's deterministic collation (PostgreSQL
    // matches no pattern under a nondeterministic one), with no escape character unless one is
    // given (PostgreSQL's default is the backslash). A literal pattern holding a [ ] class
    // becomes a regular expression; a pattern known only at run time takes [ literally.
    void LikeText(const Like& l, const Scope& scope, std::string& out) {
        const Literal* pattern = TextLiteral(*l.pattern);
        const Literal* escape = l.escape ? TextLiteral(*l.escape) : nullptr;
        // The operand is cast to text so that a number or date can be matched too.
        out += "(CAST(";
        Expression(*l.operand, scope, out);
        out += " AS text) COLLATE \"default\"";
        // The regular-expression path needs a literal pattern holding `[` and either no escape or
        // a literal one. An empty escape literal means no escape character. ~* matches without
        // regard to case, as ILIKE does.
        if (pattern && pattern->text.find('[') != std::string::npos && (!l.escape || escape)) {
            std::optional<char> escapeChar;
            if (escape && !escape->text.empty()) escapeChar = escape->text.front();
            out += l.negated ? " !~* " : " ~* ";
            out += QuoteText(LikeRegex(pattern->text, escapeChar)) + ")";
            return;
        }
        out += l.negated ? " NOT ILIKE " : " ILIKE ";
        Expression(*l.pattern, scope, out);
        out += " ESCAPE ";
        // ESCAPE '' turns off PostgreSQL's default backslash escape, which the server does not
        // have.
        if (l.escape)
            Expression(*l.escape, scope, out);
        else
            out += "''";
        out += ")";
    }

    void Expression(const Expr& e, const Scope& scope, std::string& out) {
        std::visit(
            [&](const auto& n) {
                using T = std::decay_t<decltype(n)>;
                if constexpr (std::is_same_v<T, Literal>) {
                    LiteralText(n, out);
                } else if constexpr (std::is_same_v<T, Parameter>) {
                    // A mark's global index minus the statement's first mark, plus 1: the marks 5
                    // and 6 of a statement starting at 5 become $1 and $2.
                    out += "$" + std::to_string(n.index - base_ + 1);
                } else if constexpr (std::is_same_v<T, Identity>) {
                    Fail("Unsupported use of @@IDENTITY (only SELECT @@IDENTITY is supported), near",
                         "@@IDENTITY", e.offset);
                } else if constexpr (std::is_same_v<T, ColumnRef>) {
                    if (!n.qualifier.empty()) out += Quote(n.qualifier) + ".";
                    out += Quote(n.name);
                } else if constexpr (std::is_same_v<T, Unary>) {
                    switch (n.op) {
                        // A unary plus changes nothing and is dropped.
                        case Unary::Op::Plus:
                            Expression(*n.operand, scope, out);
                            return;
                        case Unary::Op::Negate:
                            out += "(- ";
                            break;
                        case Unary::Op::BitNot:
                            out += "(~ ";
                            break;
                        case Unary::Op::Not:
                            out += "(NOT ";
                            break;
                    }
                    Expression(*n.operand, scope, out);
                    out += ")";
                } else if constexpr (std::is_same_v<T, Binary>) {
                    if (n.op == Binary::Op::And || n.op == Binary::Op::Or) {
                        out += "(";
                        Expression(*n.left, scope, out);
                        out += n.op == Binary::Op::And ? " AND " : " OR ";
                        Expression(*n.right, scope, out);
                        out += ")";
                    } else if (n.op >= Binary::Op::Equal) {
                        Comparison(n, scope, out);
                    } else {
                        Arithmetic(n, scope, out);
                    }
                } else if constexpr (std::is_same_v<T, Function>) {
                    FunctionText(n, e, scope, out);
                } else if constexpr (std::is_same_v<T, Convert>) {
                    ConvertText(n, scope, out);
                } else if constexpr (std::is_same_v<T, Case>) {
                    CaseText(n, scope, out);
                } else if constexpr (std::is_same_v<T, IsNull>) {
                    out += "(";
                    Expression(*n.operand, scope, out);
                    out += n.negated ? " IS NOT NULL)" : " IS NULL)";
                } else if constexpr (std::is_same_v<T, Like>) {
                    LikeText(n, scope, out);
                } else if constexpr (std::is_same_v<T, Between>) {
                    auto type = binder_.TypeOf(*n.operand, scope);
                    out += "(";
                    Operand(*n.operand, type, scope, out);
                    out += n.negated ? " NOT BETWEEN " : " BETWEEN ";
                    Item(*n.low, type, scope, out);
                    out += " AND ";
                    Item(*n.high, type, scope, out);
                    out += ")";
                } else if constexpr (std::is_same_v<T, InList>) {
                    // The operand is typed once, and every item is converted against that one
                    // type.
                    auto type = binder_.TypeOf(*n.operand, scope);
                    out += "(";
                    Operand(*n.operand, type, scope, out);
                    out += n.negated ? " NOT IN (" : " IN (";
                    for (std::size_t i = 0; i < n.items.size(); ++i) {
                        if (i > 0) out += ", ";
                        Item(*n.items[i], type, scope, out);
                    }
                    out += "))";
                } else if constexpr (std::is_same_v<T, InQuery>) {
                    out += "(";
                    Operand(*n.operand, binder_.TypeOf(*n.operand, scope), scope, out);
                    out += n.negated ? " NOT IN (" : " IN (";
                    // A subquery gets the current scope as its outer scope, so correlated column
                    // references resolve.
                    QueryText(*n.query, &scope, out, nullptr);
                    out += "))";
                } else if constexpr (std::is_same_v<T, Exists>) {
                    out += "EXISTS (";
                    QueryText(*n.query, &scope, out, nullptr);
                    out += ")";
                } else if constexpr (std::is_same_v<T, ScalarQuery>) {
                    out += "(";
                    QueryText(*n.query, &scope, out, nullptr);
                    out += ")";
                }
            },
            e.node);
    }

    // Built over the catalogue, it answers the types, scopes and column lists that every
    // conversion decision uses.
    Binder binder_;
    // A view of the batch text, used only for error messages.
    std::string_view text_;
    // The first mark of the statement being written; Statement sets it, and Expression subtracts
    // it from each mark's index.
    int base_ = 0;
};

}  // namespace

// A fresh Writer per call keeps base_ and the binder's state from passing between batches. The
// program's mark count is the batch's total, and the steps follow the statements in batch order.
Program PostgresRenderer::Render(const ast::Batch& batch, std::string_view text,
                                 const Catalog& catalog) const {
    Writer writer(catalog, text);
    Program program;
    program.paramCount = batch.paramCount;
    for (const StatementPtr& s : batch.statements) writer.Statement(*s, program.steps);
    return program;
}

}  // namespace tsql
