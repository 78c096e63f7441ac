/*
 * Turns a parsed T-SQL batch into a Program of steps for another SQL backend: text steps, schema
 * steps, identity lookups, IF branches, RAISERROR and isolation changes. Write walks the
 * statements in order and Statement dispatches each by node type to the text builders, which
 * append to an output string. The builders ask binder_ for scopes, column lists and expression
 * types, and read backend-specific fragments such as collation, parameter mark and row address
 * from style_. Expressions pass through Expression and Node, and Converted adds conversions
 * wherever two types meet. The builders share base_ (the current statement's first parameter, used
 * to renumber parameters), hole_ (used by Chain) and the nesting_ depth guard. Every refusal
 * throws a SyntaxError through Fail.
 */
#include "ado/tsql/SqlWriter.h"

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <utility>

#include "ado/tsql/StoredDateTime.h"
#include "ado/tsql/SyntaxError.h"
#include "automation/NoCase.h"

namespace tsql {
namespace {

using namespace ast;
using Base = SqlType::Base;

// Strips only spaces and tabs, so a value such as "12" followed by a newline keeps the newline and
// is then refused by the digit scan in NumberFromText.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The number (as SQL text) that the text `value` converts to for the numeric type `target`, as
// the server converts it; nothing when the server refuses it.
std::optional<std::string> NumberFromText(std::string_view value, const SqlType& target) {
    // Worked cases: " -12.50 " to decimal gives "-12.50", "+7" to int gives "7", "1.5" to int is
    // refused, and "1e5" to float is kept as "1e5".
    std::string_view s = Trim(value);
    // For bit, "true" and "false" (in any case) and blank text are settled before the general
    // scan.
    if (target.base == Base::Bit) {
        if (automation::EqualsNoCase(s, "true")) return "1";
        if (automation::EqualsNoCase(s, "false") || s.empty()) return "0";
    }
    // Blank text becomes 0 for the integer, money and float types, but decimal and numeric refuse
    // it.
    if (s.empty()) {
        if (target.base == Base::Decimal || target.base == Base::Numeric) return std::nullopt;
        return "0";
    }
    std::string number;
    std::size_t i = 0;
    // A leading '+' is dropped and a leading '-' is kept; at most one sign is read.
    if (s[i] == '+' || s[i] == '-') {
        if (s[i] == '-') number += '-';
        ++i;
    }
    // digits counts the digits copied; point lets at most one decimal point through.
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
    // A lone sign, a lone point or "-." has no digits and is refused.
    if (digits == 0) return std::nullopt;
    // For bit, any non-zero digit gives "1" and all zeros give "0": "-000" gives "0" and "007"
    // gives "1".
    if (target.base == Base::Bit) return number.find_first_not_of("-0.") == std::string::npos ? "0" : "1";
    return number;
}

// The first `characters` characters of UTF-8 text.
std::string Utf8Prefix(std::string_view s, int characters) {
    // Counts a character at each byte that is not a UTF-8 continuation byte (10xxxxxx) and stops
    // at the lead byte of the character after the last one kept. So "héllo" cut to 2 keeps "hé",
    // which is 3 bytes, and a count of 0 gives empty text.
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

// Case-insensitive lookup where the first matching name wins; a null column list or no match gives
// nothing.
std::optional<SqlType> TypeIn(const std::vector<ColumnInfo>* columns, std::string_view name) {
    if (columns)
        for (const ColumnInfo& c : *columns)
            if (automation::EqualsNoCase(c.name, name)) return c.type;
    return std::nullopt;
}

// Keeps only each column's name and type for the step; unknown columns give an empty list.
std::vector<OutputColumn> Output(const std::optional<std::vector<ColumnInfo>>& columns) {
    std::vector<OutputColumn> out;
    if (columns)
        for (const ColumnInfo& c : *columns) out.push_back({c.name, c.type});
    return out;
}

void Push(Steps& steps, SqlStep step) {
    steps.push_back({std::move(step)});
}

// Follows the left side of each UNION down to the first SELECT, the member whose INTO clause
// applies to the whole statement.
const Select& Leftmost(const Query& q) {
    const Query* member = &q;
    while (const auto* u = std::get_if<Union>(&member->node)) member = u->left.get();
    return std::get<Select>(member->node);
}

// Only a bare SELECT @@IDENTITY (optionally aliased) with no FROM, INTO, WHERE, GROUP BY, HAVING
// or ORDER BY becomes an identity step; any other @@IDENTITY reaches Node and fails there.
bool IsIdentityQuery(const SelectStatement& s) {
    const auto* select = std::get_if<Select>(&s.query->node);
    return select && select->from.empty() && select->items.size() == 1 && !select->items[0].star &&
           std::holds_alternative<Identity>(select->items[0].expr->node) && !select->into && !select->where &&
           select->groupBy.empty() && !select->having && s.orderBy.empty();
}

// Collects the tables that a FROM clause names.
void TableRefs(const TableSource& s, std::vector<const TableRef*>& out) {
    // Derived tables are not entered, so tables read only inside a subquery in FROM are not
    // collected.
    if (const auto* t = std::get_if<TableRef>(&s.node)) {
        out.push_back(t);
    } else if (const auto* j = std::get_if<Join>(&s.node)) {
        TableRefs(*j->left, out);
        TableRefs(*j->right, out);
    }
}

// Any operator not listed, GreaterEqual included, falls to " >= ".
std::string_view ComparisonOperator(Binary::Op op) {
    switch (op) {
        case Binary::Op::Equal:
            return " = ";
        case Binary::Op::NotEqual:
            return " <> ";
        case Binary::Op::Less:
            return " < ";
        case Binary::Op::Greater:
            return " > ";
        case Binary::Op::LessEqual:
            return " <= ";
        default:
            return " >= ";
    }
}

// Cross, and any value outside the listed kinds, gives " CROSS JOIN ".
std::string_view JoinKeyword(Join::Kind kind) {
    switch (kind) {
        case Join::Kind::Inner:
            return " INNER JOIN ";
        case Join::Kind::Left:
            return " LEFT JOIN ";
        case Join::Kind::Right:
            return " RIGHT JOIN ";
        case Join::Kind::Full:
            return " FULL JOIN ";
        case Join::Kind::Cross:
            break;
    }
    return " CROSS JOIN ";
}

}  // namespace

// nesting_ is given the source text and kMaxTreeDepth; the recursive writers call Enter on it and
// hold the returned level for the length of the call.
SqlWriter::SqlWriter(const Catalog& catalog, std::string_view text, const Style& style)
    : style_(style), binder_(catalog, text), text_(text), nesting_(text, kMaxTreeDepth) {}

// Statements are written in batch order into one flat step list, and the batch's parameter count
// is carried over unchanged.
Program SqlWriter::Write(const Batch& batch) {
    Program program;
    program.paramCount = batch.paramCount;
    for (const StatementPtr& s : batch.statements) Statement(*s, program.steps);
    return program;
}

void SqlWriter::Statement(const ast::Statement& s, Steps& steps) {
    // base_ is set before any of the statement's text is written, because parameter marks are
    // numbered from the current statement's first parameter.
    auto level = nesting_.Enter(0);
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
                // Each inner statement resets base_ to its own first parameter, so parameter
                // numbering restarts per statement inside a block too.
                for (const StatementPtr& inner : node.statements) Statement(*inner, steps);
            } else if constexpr (std::is_same_v<T, RaiseError>) {
                steps.push_back({RaiseErrorStep{node.message, node.severity, node.state}});
            } else if constexpr (std::is_same_v<T, SetIsolation>) {
                // Only READ UNCOMMITTED and READ COMMITTED are told apart; every other level is
                // mapped to READ COMMITTED.
                steps.push_back(
                    {SetIsolationStep{node.readUncommitted ? SetIsolationStep::Level::ReadUncommitted
                                                           : SetIsolationStep::Level::ReadCommitted}});
            }
        },
        s.node);
}

// ---- hooks with nothing to do on most backends -------------------------------------------------

void SqlWriter::TableDeclared(const std::string&, Steps&) {}
// Called after SELECT INTO creates a table and after each column that SELECT INTO or ALTER TABLE
// ADD declares; the default versions emit no steps.
void SqlWriter::ColumnDeclared(const std::string&, const std::string&, Steps&) {}

// ---- steps -------------------------------------------------------------------------------------

void SqlWriter::Fail(std::string_view problem, std::string construct, std::size_t offset) const {
    // Always throws, so callers write the code after a Fail as if the failed condition could not
    // hold.
    throw SyntaxError(problem, std::move(construct), offset, text_);
}

// Gives up to 20 characters from offset, stopping at a line break, for the "near" part of error
// messages; an offset equal to the text's length gives empty text.
std::string_view SqlWriter::SourceAt(std::size_t offset) const {
    std::size_t end = offset;
    while (end < text_.size() && end - offset < 20 && text_[end] != '\n' && text_[end] != '\r') ++end;
    return text_.substr(offset, end - offset);
}

// The step reads the parameters from the statement's own window, firstParam onward for paramCount.
SqlStep SqlWriter::Step(const ast::Statement& s, std::string text) const {
    SqlStep step;
    step.text = std::move(text);
    step.firstParam = s.firstParam;
    step.paramCount = s.paramCount;
    return step;
}

// Schema steps take base_ as firstParam and leave paramCount at its default.
SqlStep SqlWriter::SchemaStep(std::string text) const {
    SqlStep step;
    step.text = std::move(text);
    step.changesSchema = true;
    step.firstParam = base_;
    return step;
}

// Gives nothing when the catalogue does not know the table or the table has no such column.
std::optional<SqlType> SqlWriter::ColumnType(std::string_view table, std::string_view column) {
    return TypeIn(binder_.TableColumns(table), column);
}

// ---- SELECT ------------------------------------------------------------------------------------

void SqlWriter::SelectStatementSteps(const SelectStatement& s, const ast::Statement& statement,
                                     Steps& steps) {
    // The identity step carries the item's output name and type; an empty scope is used because
    // the query has no FROM.
    if (IsIdentityQuery(s)) {
        const Select& select = std::get<Select>(s.query->node);
        Scope none;
        steps.push_back(
            {IdentityStep{{Binder::NameOf(select.items[0]), binder_.TypeOf(*select.items[0].expr, none)}}});
        return;
    }
    // INTO is read from the leftmost SELECT, and ORDER BY is passed down only at the top level.
    const Select& first = Leftmost(*s.query);
    std::string text;
    auto columns = QueryText(*s.query, nullptr, text, &s.orderBy);
    // SELECT INTO needs the output columns, since the table is created from their names and types.
    if (first.into) return SelectIntoSteps(*first.into, columns, statement, std::move(text), steps);
    SqlStep step = Step(statement, std::move(text));
    step.returnsRows = true;
    step.columns = Output(columns);
    Push(steps, std::move(step));
}

// SELECT ... INTO: the new table with the declared types of what it receives, then the rows.
void SqlWriter::SelectIntoSteps(const ObjectName& into, const Columns& columns,
                                const ast::Statement& statement, std::string select, Steps& steps) {
    // Without output columns there is nothing to declare the new table from.
    if (!columns)
        Fail("Unsupported SELECT INTO from a table the catalogue does not know", into.table, into.offset);
    std::string create = "CREATE TABLE " + Quote(into.table) + " (";
    std::string names;
    for (std::size_t i = 0; i < columns->size(); ++i) {
        const ColumnInfo& c = (*columns)[i];
        if (c.name.empty())
            Fail("An object or column name is missing or empty in SELECT INTO", into.table, into.offset);
        if (i > 0) {
            create += ", ";
            names += ", ";
        }
        create += Quote(c.name);
        names += Quote(c.name);
        // When IntoType gives nothing, the column is declared without a type.
        if (auto type = IntoType(c.type)) create += " " + DeclaredType(*type);
        if (c.notNull) create += " NOT NULL";
    }
    create += ")";
    // The CREATE step comes before the hooks and the INSERT. The INSERT lists the names in the
    // same order as the query's output, so values land in the matching columns by position.
    Push(steps, SchemaStep(std::move(create)));
    TableDeclared(into.table, steps);
    for (const ColumnInfo& c : *columns) ColumnDeclared(into.table, c.name, steps);
    // The INSERT ... SELECT keeps the original statement's parameter window, since the parameters
    // belong to the query.
    Push(steps, Step(statement, "INSERT INTO " + Quote(into.table) + " (" + names + ") " + select));
}

SqlWriter::Columns SqlWriter::QueryText(const Query& q, const Scope* outer, std::string& out,
                                        const std::vector<OrderItem>* order) {
    // Each query level holds a depth level, so deeply nested unions and subqueries stay bounded.
    auto level = nesting_.Enter(0);
    if (const auto* select = std::get_if<Select>(&q.node)) return SelectText(*select, outer, out, order);
    const auto& u = std::get<Union>(q.node);
    // The union's output names and types are taken from its left member, as T-SQL names union
    // columns after the first member.
    auto columns = MemberText(*u.left, outer, out, true);
    out += u.all ? " UNION ALL " : " UNION ";
    MemberText(*u.right, outer, out, false);
    // ORDER BY on a union resolves names against the union's output columns; its scope has no FROM
    // sources of its own, only the outer one.
    if (order && !order->empty()) {
        Scope none(outer);
        out += " ORDER BY ";
        for (std::size_t i = 0; i < order->size(); ++i) {
            if (i > 0) out += ", ";
            OrderTerm((*order)[i], columns, none, out, true);
        }
    }
    return columns;
}

// A member of a UNION: one with TOP, or a nested UNION on the right, cannot stand bare.
SqlWriter::Columns SqlWriter::MemberText(const Query& q, const Scope* outer, std::string& out,
                                         bool leftmost) {
    // A SELECT with TOP is wrapped, because its trailing LIMIT would otherwise read as belonging
    // to the whole compound. A nested UNION is wrapped only on the right, since a left-nested
    // union already reads correctly from left to right.
    const auto* select = std::get_if<Select>(&q.node);
    bool wrap = select ? select->top.has_value() : !leftmost;
    if (!wrap) return QueryText(q, outer, out, nullptr);
    out += style_.unionMemberOpen;
    auto columns = QueryText(q, outer, out, nullptr);
    out += ")";
    return columns;
}

// An unqualified name that matches an output column takes that column's type, so an alias such as
// ORDER BY total gets the type of the item that made it. Any other term is typed by the binder in
// the query's scope before OrderTail adds the term's tail.
void SqlWriter::OrderTerm(const OrderItem& item, const Columns& columns, const Scope& scope, std::string& out,
                          bool selectListTerms) {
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
    OrderTail(item, type, selectListTerms, out);
}

SqlWriter::Columns SqlWriter::SelectText(const Select& s, const Scope* outer, std::string& out,
                                         const std::vector<OrderItem>* order) {
    // The scope is built from this SELECT's FROM, with outer chained for correlated references.
    Scope scope = binder_.ScopeOf(s.from, outer);
    out += "SELECT ";
    if (s.distinct) out += "DISTINCT ";
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        if (i > 0) out += ", ";
        const SelectItem& item = s.items[i];
        if (item.star) {
            // When the binder knows the sources, the star becomes a list of qualified columns;
            // otherwise the star, or the qualified star, is passed through as written.
            auto expanded = binder_.ExpandStar(item, scope);
            if (!expanded) {
                out += item.starQualifier.empty() ? "*" : Quote(item.starQualifier) + ".*";
                continue;
            }
            for (std::size_t k = 0; k < expanded->size(); ++k) {
                const StarColumn& c = (*expanded)[k];
                if (k > 0) out += ", ";
                // Each expanded column is aliased to its bare name, so over table t with column a
                // the output is Quote(t).Quote(a) AS Quote(a) and output names carry no source
                // prefix.
                out += Quote(c.source) + "." + Quote(c.column.name) + " AS " + Quote(c.column.name);
            }
            continue;
        }
        Expression(*item.expr, scope, out);
        std::string name = Binder::NameOf(item);
        // Items without a name get no alias.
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
            // With collateGroupTerms set, text group terms get the case-insensitive collation, so
            // 'A' and 'a' group together.
            if (style_.collateGroupTerms && IsText(binder_.TypeOf(*s.groupBy[i], scope)))
                out += style_.collation;
        }
    }
    if (s.having) {
        out += " HAVING ";
        Expression(*s.having, scope, out);
    }
    // Output columns are computed once FROM, WHERE, GROUP BY and HAVING are written; ORDER BY uses
    // them, and DISTINCT is passed on to OrderTail as selectListTerms.
    auto columns = binder_.ColumnsOf(s, scope);
    if (order && !order->empty()) {
        out += " ORDER BY ";
        for (std::size_t i = 0; i < order->size(); ++i) {
            if (i > 0) out += ", ";
            OrderTerm((*order)[i], columns, scope, out, s.distinct);
        }
    }
    // TOP becomes a LIMIT after ORDER BY, so it counts rows after sorting.
    if (s.top) out += " LIMIT " + std::to_string(*s.top);
    return columns;
}

void SqlWriter::SourceText(const TableSource& source, const Scope& scope, std::string& out) {
    auto level = nesting_.Enter(0);
    if (const auto* t = std::get_if<TableRef>(&source.node)) {
        // The system catalogue view is replaced by the style's fragment and aliased to the given
        // alias or the table's name, so qualified references to it still bind.
        if (Binder::IsSystemObjects(t->name)) {
            out += style_.systemObjects;
            out += " AS " + Quote(t->alias.empty() ? t->name.table : t->alias);
            return;
        }
        out += Quote(t->name.table);
        if (!t->alias.empty()) out += " AS " + Quote(t->alias);
    } else if (const auto* d = std::get_if<DerivedTable>(&source.node)) {
        out += "(";
        // A derived table's query sees only the enclosing query's scope (scope.Outer()), not the
        // other sources of the same FROM.
        QueryText(*d->query, scope.Outer(), out, nullptr);
        out += ")";
        // An unaliased derived table gets the style's derivedAlias when one is set.
        if (!d->alias.empty())
            out += " AS " + Quote(d->alias);
        else if (!style_.derivedAlias.empty())
            out += " AS " + Quote(style_.derivedAlias);
    } else {
        const auto& j = std::get<Join>(source.node);
        SourceText(*j.left, scope, out);
        out += JoinKeyword(j.kind);
        // A join on the right is bracketed so it binds as a unit: a JOIN (b JOIN c ON ...) ON ....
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

// ---- INSERT, UPDATE, DELETE --------------------------------------------------------------------

std::string SqlWriter::InsertText(const Insert& insert) {
    // Without a column list the names come from the catalogue, skipping identity columns and
    // keeping columns of unknown type; an unknown table leaves the list empty and the INSERT goes
    // out without one.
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
    // INSERT ... SELECT is written as given, with no conversion to the target column types.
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
            // Each VALUES item is converted to the type of the column at its position, e.g. '42'
            // into an int column is written as 42. Items past the named columns, and items for
            // tables the catalogue does not know, are written unconverted.
            std::optional<SqlType> target = i < names.size() ? TypeIn(table, names[i]) : std::nullopt;
            Converted(*row[i], target, none, out);
        }
        out += ")";
    }
    return out;
}

// The FROM entry that UPDATE's or DELETE's target names, as the server reads it: an alias, else
// the one entry that reads the target table (the unaliased one when there are more); null when
// FROM does not read the table (the target then joins FROM by itself).
const TableRef* SqlWriter::TargetOf(const ObjectName& target, const std::vector<SourcePtr>& from) const {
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

struct SqlWriter::Target {
    std::string table;      // the table written to
    std::string qualifier;  // how FROM names it
    // Binds the target, when it is joined in, and every FROM source, for SET values and WHERE.
    Scope scope;
    std::string from;  // the FROM list, rendered, with the target joined in when needed
};

// When FROM does not read the target, the target is put first in both the scope and the FROM text
// and the entries follow after a comma, which cross-joins them, as T-SQL does.
SqlWriter::Target SqlWriter::TargetFrom(const ObjectName& target, const std::vector<SourcePtr>& from) {
    const TableRef* ref = TargetOf(target, from);
    Target t;
    if (ref && (Binder::IsSystemObjects(ref->name)))
        Fail("Unsupported change of", ref->name.table, ref->name.offset);
    t.table = ref ? ref->name.table : target.table;
    t.qualifier = ref ? (ref->alias.empty() ? ref->name.table : ref->alias) : target.table;
    if (!ref) {
        t.scope.Add(binder_.SourceOf(target, {}));
        t.from = Quote(target.table);
    }
    // All sources are added to the scope before any is rendered, so ON clauses and subqueries in
    // FROM can refer to every source.
    for (const SourcePtr& s : from) binder_.AddSource(*s, t.scope);
    for (const SourcePtr& s : from) {
        if (!t.from.empty()) t.from += ", ";
        SourceText(*s, t.scope, t.from);
    }
    return t;
}

// A qualified SET column must name the target as FROM names it (its alias if it has one), compared
// without regard to case.
void SqlWriter::CheckQualifier(const Assignment& a, std::string_view target) const {
    if (!a.qualifier.empty() && !automation::EqualsNoCase(a.qualifier, target))
        Fail("The multi-part identifier could not be bound", a.qualifier + "." + a.column, a.offset);
}

// Plain form: a single-table UPDATE whose scope holds only the target, so the SET values convert
// to the target's own column types.
std::string SqlWriter::UpdateText(const Update& update) {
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
            // Each new value is converted to the type of the column it is assigned to.
            Converted(*a.value, TypeIn(&columns, a.column), scope, out);
        }
        if (update.where) {
            out += " WHERE ";
            Expression(*update.where, scope, out);
        }
        return out;
    }
    // UPDATE ... FROM: the new values are computed over the server's FROM clause, keyed by the
    // target's row address, and written to the target table from there.
    Target target = TargetFrom(update.target, update.from);
    const std::vector<ColumnInfo>* columns = binder_.TableColumns(target.table);
    const std::string targetAlias = Quote("__target");
    const std::string sourceAlias = Quote("__source");
    const std::string address = Quote("__rowid");
    // Example: UPDATE t SET a = s.b FROM t JOIN s ON ... gives UPDATE t AS __target SET a =
    // __source.__v1 FROM (SELECT t.<row address> AS __rowid, s.b AS __v1 FROM t JOIN s ON ...) AS
    // __source WHERE __target.<row address> = __source.__rowid, with all names quoted.
    std::string derived =
        "SELECT " + Quote(target.qualifier) + "." + std::string(style_.rowAddress) + " AS " + address;
    std::string out = "UPDATE " + Quote(target.table) + " AS " + targetAlias + " SET ";
    for (std::size_t i = 0; i < update.assignments.size(); ++i) {
        const Assignment& a = update.assignments[i];
        CheckQualifier(a, target.qualifier);
        // Value columns are numbered from 1 in assignment order and match the SET list one to one.
        std::string value = Quote("__v" + std::to_string(i + 1));
        derived += ", ";
        Converted(*a.value, TypeIn(columns, a.column), target.scope, derived);
        derived += " AS " + value;
        out += (i > 0 ? ", " : "") + Quote(a.column) + " = " + sourceAlias + "." + value;
    }
    derived += " FROM " + target.from;
    if (update.where) {
        derived += " WHERE ";
        Expression(*update.where, target.scope, derived);
    }
    // The derived rows are matched to the target rows by the row address, which works for any FROM
    // shape.
    out += " FROM (" + derived + ") AS " + sourceAlias + " WHERE " + targetAlias + "." +
           std::string(style_.rowAddress) + " = " + sourceAlias + "." + address;
    return out;
}

// The FROM form becomes DELETE FROM t WHERE <row address> IN (SELECT q.<row address> FROM ...
// WHERE ...), where q is how FROM names the target.
std::string SqlWriter::DeleteText(const Delete& del) {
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
    Target target = TargetFrom(del.target, del.from);
    const std::string address(style_.rowAddress);
    std::string out = "DELETE FROM " + Quote(target.table) + " WHERE " + address + " IN (SELECT " +
                      Quote(target.qualifier) + "." + address + " FROM " + target.from;
    if (del.where) {
        out += " WHERE ";
        Expression(*del.where, target.scope, out);
    }
    return out + ")";
}

// ---- ALTER TABLE, IF ---------------------------------------------------------------------------

void SqlWriter::AlterSteps(const AlterTable& alter, Steps& steps) {
    // Each added column is its own ALTER TABLE statement and schema step, and the hook runs right
    // after its step; dropped columns are likewise one step each.
    std::string table = Quote(alter.table.table);
    switch (alter.action) {
        case AlterTable::Action::AddColumns:
            for (const ColumnDefinition& c : alter.columns) {
                std::string text =
                    "ALTER TABLE " + table + " ADD COLUMN " + Quote(c.name) + " " + DeclaredType(c.type);
                if (c.notNull) text += " NOT NULL";
                Push(steps, SchemaStep(std::move(text)));
                ColumnDeclared(alter.table.table, c.name, steps);
            }
            break;
        case AlterTable::Action::AlterColumn:
            AlterColumn(alter, steps);
            break;
        case AlterTable::Action::DropColumns:
            for (const std::string& c : alter.dropped)
                Push(steps, SchemaStep("ALTER TABLE " + table + " DROP COLUMN " + Quote(c)));
            break;
    }
}

// The condition's parameters are those from the statement's first up to the then-branch's first.
// The condition is written before the branches because Statement resets base_ to each branch's
// first parameter.
void SqlWriter::IfSteps(const If& node, const ast::Statement& statement, Steps& steps) {
    IfStep step;
    step.condition.firstParam = statement.firstParam;
    step.condition.paramCount = node.then->firstParam - statement.firstParam;
    step.condition.returnsRows = true;
    // The condition step returns one row with a single unnamed column holding 1 or 0, which picks
    // the branch.
    step.condition.columns = {{std::string(), SqlType{}}};
    // The condition has no FROM of its own; subqueries in it bring their own scopes.
    Scope none;
    step.condition.text = "SELECT CASE WHEN ";
    Expression(*node.condition, none, step.condition.text);
    step.condition.text += " THEN 1 ELSE 0 END";
    Statement(*node.then, step.thenSteps);
    if (node.otherwise) Statement(*node.otherwise, step.elseSteps);
    steps.push_back({std::move(step)});
}

// ---- expressions -------------------------------------------------------------------------------

std::string SqlWriter::Quoted(std::string_view text, char mark) {
    std::string quoted(1, mark);
    for (char c : text) {
        quoted += c;
        if (c == mark) quoted += mark;
    }
    return quoted + mark;
}

// Null for every expression that is not a text literal.
const Literal* SqlWriter::TextLiteral(const Expr& e) {
    const auto* l = std::get_if<Literal>(&e.node);
    return l && (l->kind == Literal::Kind::String || l->kind == Literal::Kind::UnicodeString) ? l : nullptr;
}

// Null for every expression that is not a number literal.
const Literal* SqlWriter::NumberLiteral(const Expr& e) {
    const auto* l = std::get_if<Literal>(&e.node);
    return l && (l->kind == Literal::Kind::Integer || l->kind == Literal::Kind::Decimal ||
                 l->kind == Literal::Kind::Float)
               ? l
               : nullptr;
}

void SqlWriter::LiteralText(const Literal& l, std::string& out) const {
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
        // Drops the literal's two-character prefix and pads an odd digit count with a leading
        // zero, so 0xABC gives 0ABC inside the style's binary brackets.
        case Literal::Kind::Binary: {
            std::string hex = l.text.substr(2);
            if (hex.size() % 2) hex.insert(hex.begin(), '0');
            out += style_.binaryLiteral.open;
            out += hex;
            out += style_.binaryLiteral.close;
            break;
        }
        case Literal::Kind::Null:
            out += "NULL";
            break;
    }
}

void SqlWriter::Converted(const Expr& e, const std::optional<SqlType>& target, const Scope& scope,
                          std::string& out, bool truncate) {
    // Without a target type the expression is written unchanged.
    if (!target) return Expression(e, scope, out);
    std::optional<SqlType> own = binder_.TypeOf(e, scope);
    const Literal* text = TextLiteral(e);
    // A datetime target turns a text literal into its stored form here, failing on unreadable
    // text. Parameters and text-typed expressions are wrapped in the style's text-to-datetime
    // conversion, and anything else, such as a date, is written as it is.
    if (target->IsDateTime()) {
        if (text) {
            std::optional<std::string> stored = StoredDateTime(text->text);
            if (!stored)
                Fail("Conversion failed when converting date and/or time from the text", text->text,
                     e.offset);
            out += style_.storedDateTime.open;
            out += QuoteText(*stored);
            out += style_.storedDateTime.close;
        } else if (std::holds_alternative<Parameter>(e.node) || IsText(own)) {
            out += style_.dateTimeFromText.open;
            Expression(e, scope, out);
            out += style_.dateTimeFromText.close;
        } else {
            Expression(e, scope, out);
        }
        return;
    }
    // A numeric target converts a text literal now through NumberFromText. A number literal bound
    // for bit becomes 0 or 1 (5 gives 1, 0 gives 0), and "1" is used when it cannot be read.
    if (target->IsNumeric()) {
        if (text) {
            std::optional<std::string> number = NumberFromText(text->text, *target);
            if (!number)
                Fail("Conversion failed when converting to " + target->ToString() + " the text", text->text,
                     e.offset);
            out += *number;
        } else if (const Literal* n = NumberLiteral(e); n && target->base == Base::Bit) {
            out += NumberFromText(n->text, *target).value_or("1");
        } else if (IsText(own)) {
            out += "CAST(";
            Expression(e, scope, out);
            out += " AS ";
            out += target->IsInteger() ? style_.integerType : style_.numericType;
            out += ")";
        } else {
            Expression(e, scope, out);
        }
        return;
    }
    if (target->IsText()) {
        // A number literal meets a text target as quoted text: 12 becomes '12'.
        if (const Literal* n = NumberLiteral(e)) {
            out += QuoteText(n->text);
            return;
        }
        // Truncation applies only to bounded text targets. A literal is cut by characters, and an
        // expression is cut by substr unless it is known text no longer than the target, e.g. a
        // varchar(10) column into varchar(5).
        if (truncate && target->length > 0) {
            if (text) {
                out += QuoteText(Utf8Prefix(text->text, target->length));
                return;
            }
            if (!IsText(own) || own->length <= 0 || own->length > target->length) {
                out += "substr(";
                AsText(e, scope, out);
                out += ", 1, " + std::to_string(target->length) + ")";
                return;
            }
        }
        // Without truncation, a typed non-text value is written through AsText; text and untyped
        // values fall through unchanged, as do all non-text targets.
        if (own && !own->IsText()) {  // a number or date meets text as its text
            AsText(e, scope, out);
            return;
        }
    }
    Expression(e, scope, out);
}

enum class SqlWriter::Meeting { Plain, ConvertLeft, ConvertRight, NoCase };

// The side of lower precedence is converted to the other's type; text meets text without regard
// to case.
SqlWriter::Meeting SqlWriter::MeetingOf(const std::optional<SqlType>& l, const std::optional<SqlType>& r) {
    if (IsDate(l) && !IsDate(r)) return Meeting::ConvertRight;
    if (IsDate(r) && !IsDate(l)) return Meeting::ConvertLeft;
    if (IsText(l) && IsNumber(r)) return Meeting::ConvertLeft;
    if (IsText(r) && IsNumber(l)) return Meeting::ConvertRight;
    if ((IsText(l) && (IsText(r) || !r)) || (IsText(r) && !l)) return Meeting::NoCase;
    return Meeting::Plain;
}

// A NoCase comparison gets the collation after its right operand, so the comparison of the two
// texts ignores case.
void SqlWriter::Comparison(const Binary& b, const Scope& scope, std::string& out) {
    auto l = binder_.TypeOf(*b.left, scope);
    auto r = binder_.TypeOf(*b.right, scope);
    Meeting m = MeetingOf(l, r);
    out += "(";
    if (m == Meeting::ConvertLeft)
        Converted(*b.left, r, scope, out);
    else
        Expression(*b.left, scope, out);
    out += ComparisonOperator(b.op);
    if (m == Meeting::ConvertRight)
        Converted(*b.right, l, scope, out);
    else
        Expression(*b.right, scope, out);
    if (m == Meeting::NoCase) out += style_.collation;
    out += ")";
}

// The operand of IN, BETWEEN or a simple CASE, with the items it is compared with.
void SqlWriter::Operand(const Expr& operand, const std::optional<SqlType>& type, const Scope& scope,
                        std::string& out) {
    Expression(operand, scope, out);
    if (IsText(type)) out += style_.collation;
}

void SqlWriter::Item(const Expr& item, const std::optional<SqlType>& operandType, const Scope& scope,
                     std::string& out) {
    Meeting m = MeetingOf(operandType, binder_.TypeOf(item, scope));
    if (m == Meeting::ConvertRight)
        Converted(item, operandType, scope, out);
    else
        Expression(item, scope, out);
}

void SqlWriter::Side(const Expr& e, const std::optional<SqlType>& own, const std::optional<SqlType>& other,
                     const Scope& scope, std::string& out) {
    if (IsText(own) && IsNumber(other))
        Converted(e, other, scope, out);
    else
        Expression(e, scope, out);
}

void SqlWriter::Infix(const Binary& b, const std::optional<SqlType>& l, const std::optional<SqlType>& r,
                      std::string_view op, const Scope& scope, std::string& out) {
    out += "(";
    Side(*b.left, l, r, scope, out);
    out += op;
    Side(*b.right, r, l, scope, out);
    out += ")";
}

void SqlWriter::Arithmetic(const Binary& b, const Scope& scope, std::string& out) {
    auto l = binder_.TypeOf(*b.left, scope);
    auto r = binder_.TypeOf(*b.right, scope);
    // Arithmetic on either side typed as a date is refused outright.
    if (IsDate(l) || IsDate(r))
        Fail("Unsupported arithmetic on a datetime value, near", std::string(SourceAt(b.left->offset)),
             b.left->offset);
    switch (b.op) {
        case Binary::Op::Add:
            // Text + text becomes || concatenation. A mix of numbers and text uses + with the text
            // side converted, and anything with an untyped side goes to AddUntyped.
            if (IsText(l) && IsText(r)) {
                out += "(";
                Expression(*b.left, scope, out);
                out += " || ";
                Expression(*b.right, scope, out);
                out += ")";
            } else if ((IsNumber(l) || IsText(l)) && (IsNumber(r) || IsText(r))) {
                Infix(b, l, r, " + ", scope, out);
            } else {
                AddUntyped(b, l, r, scope, out);
            }
            return;
        case Binary::Op::Divide:
        case Binary::Op::Modulo:
            return Quotient(b, l, r, scope, out);
        case Binary::Op::BitXor:
            return ExclusiveOr(b, l, r, scope, out);
        case Binary::Op::Subtract:
            return Infix(b, l, r, " - ", scope, out);
        case Binary::Op::Multiply:
            return Infix(b, l, r, " * ", scope, out);
        case Binary::Op::BitAnd:
            return Infix(b, l, r, " & ", scope, out);
        // Any operator not listed above is written as " | ".
        default:
            return Infix(b, l, r, " | ", scope, out);
    }
}

void SqlWriter::Call(std::string_view name, const std::vector<ExprPtr>& args, const Scope& scope,
                     std::string& out) {
    out += name;
    out += "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) out += ", ";
        Expression(*args[i], scope, out);
    }
    out += ")";
}

// The first `texts` arguments go through AsText and the rest are written unchanged.
void SqlWriter::TextCall(std::string_view name, const std::vector<ExprPtr>& args, const Scope& scope,
                         std::string& out, std::size_t texts) {
    out += name;
    out += "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) out += ", ";
        if (i < texts)
            AsText(*args[i], scope, out);
        else
            Expression(*args[i], scope, out);
    }
    out += ")";
}

// ROUND(x, n) takes a whole number n; below 0 it rounds to tens, hundreds ...
void SqlWriter::RoundText(const Function& f, const Scope& scope, std::string& out) {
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
    Round(*f.args[0], places, negative, scope, out);
}

void SqlWriter::FunctionText(const Function& f, const Expr& e, const Scope& scope, std::string& out) {
    const std::string& n = f.name;
    // Function names are matched exactly in upper case. ISNULL's fallback is converted and
    // truncated to the first argument's type, since T-SQL's ISNULL result has that type.
    if (n == "ISNULL") {
        out += "coalesce(";
        Expression(*f.args[0], scope, out);
        out += ", ";
        Converted(*f.args[1], binder_.TypeOf(*f.args[0], scope), scope, out, /*truncate=*/true);
        out += ")";
    } else if (n == "COUNT" || n == "MAX" || n == "MIN" || n == "SUM" || n == "AVG") {
        auto type = f.star ? std::nullopt : binder_.TypeOf(*f.args[0], scope);
        // T-SQL's AVG of integers gives an integer, so the style's integerAverage wrapper is put
        // around avg in that case.
        bool integerAverage = n == "AVG" && type && type->IsInteger();
        if (integerAverage) out += style_.integerAverage.open;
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
            // MAX and MIN over text take the collation so they order without regard to case.
            if ((n == "MAX" || n == "MIN") && IsText(type)) out += style_.collation;
        }
        out += ")";
        if (integerAverage) out += style_.integerAverage.close;
    } else if (n == "ROUND") {
        RoundText(f, scope, out);
    } else if (n == "ABS") {
        Call("abs", f.args, scope, out);
    } else if (n == "CHARINDEX") {
        TextCall("charindex", f.args, scope, out, 2);
    } else if (n == "REVERSE") {
        TextCall("reverse", f.args, scope, out, 1);
    } else if (n == "SUBSTRING") {
        Substring(f, scope, out);
    } else if (n == "LEN") {
        TextCall("len", f.args, scope, out, 1);
    } else if (n == "DATALENGTH") {
        DataLength(f, scope, out);
    } else if (n == "UPPER" || n == "LOWER") {
        TextCall(n == "UPPER" ? "upper" : "lower", f.args, scope, out, 1);
    } else if (n == "LTRIM" || n == "RTRIM") {
        out += n == "LTRIM" ? "ltrim(" : "rtrim(";
        AsText(*f.args[0], scope, out);
        // Only spaces are trimmed, so tabs and line breaks at the ends are kept.
        out += ", ' ')";
    } else if (n == "OBJECT_ID") {
        ObjectId(f, scope, out);
    } else {
        Fail("Unsupported function", n, e.offset);
    }
}

void SqlWriter::ConvertText(const Convert& c, const Scope& scope, std::string& out) {
    const SqlType& t = c.type;
    const Expr& x = *c.operand;
    auto own = binder_.TypeOf(x, scope);
    // Converting a date to a datetime type is written as the bare expression.
    if (t.IsDateTime() && IsDate(own)) return Expression(x, scope, out);
    if (t.base == Base::Bit) {
        out += style_.bitValue.open;
        Converted(x, t, scope, out);
        out += style_.bitValue.close;
    } else if (t.IsDateTime() || t.IsNumeric() || t.IsBinary()) {
        ConvertValue(t, x, own, scope, out);
    } else {
        // Text conversion with no length given is cut to 30 characters, as T-SQL's default; a
        // length of -1 (max) gets no substr. CONVERT(varchar, x) gives substr(CAST(x AS <text
        // type>), 1, 30).
        int length = t.length == 0 ? 30 : t.length;
        if (length > 0) out += "substr(";
        out += "CAST(";
        Expression(x, scope, out);
        out += " AS ";
        out += style_.textType;
        out += ")";
        if (length > 0) out += ", 1, " + std::to_string(length) + ")";
    }
}

// In a simple CASE the operand is written once (with the collation if it is text), and each WHEN
// value is converted to the operand's type where it is the lower side. A searched CASE writes its
// conditions unchanged.
void SqlWriter::CaseText(const Case& c, const Scope& scope, std::string& out) {
    out += "CASE ";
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

void SqlWriter::Expression(const Expr& e, const Scope& scope, std::string& out) {
    // When the expression is the one Chain is leaving out, only the buffer and position are
    // recorded and seen is counted; nothing is written.
    if (&e == hole_.operand) {
        hole_.out = &out;
        hole_.at = out.size();
        ++hole_.seen;
        return;
    }
    auto level = nesting_.Enter(e.offset);
    // A chain longer than one goes to Chain, so a long run of left-nested operators does not
    // recurse once per operator.
    const std::vector<const Expr*> chain = LeftChain(e);
    if (chain.size() > 1) return Chain(chain, scope, out);
    Node(e, scope, out);
}

// Each operator of the chain is written on its own, with a hole where its left operand goes, and
// the pieces are joined around the innermost: ((a + b) - c) is "(" + "(a + b)" + " - c)".
void SqlWriter::Chain(const std::vector<const Expr*>& chain, const Scope& scope, std::string& out) {
    // The enclosing hole is saved and put back, so a chain written inside another chain's piece
    // leaves the enclosing hole's record and recognition intact.
    const Hole outer = hole_;
    std::vector<std::string> pieces(chain.size());
    std::vector<std::size_t> holes(chain.size());
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        // Each operator is written into its own piece with its left operand left out; chain[i+1]
        // is that operand of chain[i].
        hole_ = Hole{chain[i + 1]};
        Node(*chain[i], scope, pieces[i]);
        // The left operand must be met exactly once and in the piece's own buffer; if a builder
        // wrote it twice, or into a buffer of its own, assembly would go wrong, so this is a logic
        // error.
        if (hole_.seen != 1 || hole_.out != &pieces[i])
            throw std::logic_error("An operator was written with its left operand " +
                                   std::to_string(hole_.seen) + " times, near " +
                                   std::string(SourceAt(chain[i]->offset)));
        holes[i] = hole_.at;
    }
    hole_ = outer;
    // The innermost operator has no hole and is written with the enclosing hole back in force.
    Node(*chain.back(), scope, pieces.back());
    // AND below AND, OR below OR: one pair of brackets for the run, as a backend's parser takes only
    // so many nested ones (SQLite's some ninety).
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        const auto op = std::get<Binary>(chain[i]->node).op;
        if ((op != Binary::Op::And && op != Binary::Op::Or) || std::get<Binary>(chain[i + 1]->node).op != op)
            continue;
        std::string& inner = pieces[i + 1];
        // Example: ((a AND b) AND c) gives the pieces "(" + hole + " AND c)" and "(a AND b)". The
        // inner brackets are stripped, giving "(a AND b AND c)". The inner piece's hole moves one
        // place left with its opening bracket, unless it is the innermost piece, which has no
        // hole.
        inner = inner.substr(1, inner.size() - 2);
        if (i + 2 < chain.size()) --holes[i + 1];
    }
    // Prefixes go outer to inner up to each hole, then the innermost piece whole, then suffixes
    // inner to outer; the reversed loop counts down with i-- > 0 because the index is unsigned.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) out.append(pieces[i], 0, holes[i]);
    out += pieces.back();
    for (std::size_t i = chain.size() - 1; i-- > 0;) out.append(pieces[i], holes[i]);
}

void SqlWriter::Node(const Expr& e, const Scope& scope, std::string& out) {
    std::visit(
        [&](const auto& n) {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, Literal>) {
                LiteralText(n, out);
            } else if constexpr (std::is_same_v<T, Parameter>) {
                out += style_.parameterMark;
                // Marks are numbered within the statement: with base_ 3, parameter index 4 is
                // written as the mark followed by 2.
                out += std::to_string(n.index - base_ + 1);
            } else if constexpr (std::is_same_v<T, Identity>) {
                Fail("Unsupported use of @@IDENTITY (only SELECT @@IDENTITY is supported), near",
                     "@@IDENTITY", e.offset);
            } else if constexpr (std::is_same_v<T, ColumnRef>) {
                if (!n.qualifier.empty()) out += Quote(n.qualifier) + ".";
                out += Quote(n.name);
            } else if constexpr (std::is_same_v<T, Unary>) {
                switch (n.op) {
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
            } else if constexpr (std::is_same_v<T, ast::Like>) {
                Like(n, scope, out);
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
                // The IN operand takes the collation if it is text; it is not converted against
                // the subquery's column.
                out += "(";
                Operand(*n.operand, binder_.TypeOf(*n.operand, scope), scope, out);
                out += n.negated ? " NOT IN (" : " IN (";
                // Subqueries get this scope as their outer one, so correlated column references
                // bind.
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

}  // namespace tsql
