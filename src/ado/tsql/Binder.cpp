/*
 * Works out what the names and expressions of a parsed batch mean. ColumnsOf(Query) finds the
 * leftmost SELECT of a union, and ScopeOf and AddSource turn its FROM list into a Scope of
 * Sources, recursing into ColumnsOf for derived tables. ColumnsOf(Select) then expands stars and
 * types each item through TypeOf, which hands each node to TypeOfNode; that reaches Resolve for
 * column names, Combine for arithmetic and TypeOfFunction for calls. Three maps shared by every
 * call keep each table's catalogue answer, each expression's type and each query's columns, the
 * last two keyed by node address. The recursive steps enter nesting_ first, which bounds how deep
 * they go.
 */
#include "ado/tsql/Binder.h"

#include <algorithm>

namespace tsql {
namespace {

using namespace ast;
using Base = SqlType::Base;

// Sets only base and length; precision, scale and identity keep SqlType's defaults.
SqlType Of(Base base, int length = 0) {
    SqlType t;
    t.base = base;
    t.length = length;
    return t;
}

SqlType DecimalOf(int precision, int scale) {
    SqlType t;
    t.base = Base::Decimal;
    t.precision = precision;
    t.scale = scale;
    return t;
}

// T-SQL's data type precedence: the higher wins when two types meet.
int Rank(Base b) {
    // Used by Combine and by CASE typing: the side with the larger number gives the result type.
    // For example, Int (13) meeting Decimal (17) yields a decimal, and NVarChar (5) beats VarChar
    // (3).
    switch (b) {
        case Base::DateTime:
            return 21;
        case Base::SmallDateTime:
            return 20;
        case Base::Float:
            return 19;
        case Base::Real:
            return 18;
        case Base::Decimal:
        case Base::Numeric:
            return 17;
        case Base::Money:
            return 16;
        case Base::SmallMoney:
            return 15;
        case Base::BigInt:
            return 14;
        case Base::Int:
            return 13;
        case Base::SmallInt:
            return 12;
        case Base::TinyInt:
            return 11;
        case Base::Bit:
            return 10;
        case Base::NText:
            return 9;
        case Base::Text:
            return 8;
        case Base::Image:
            return 7;
        case Base::UniqueIdentifier:
            return 6;
        case Base::NVarChar:
            return 5;
        case Base::NChar:
            return 4;
        case Base::VarChar:
            return 3;
        case Base::Char:
            return 2;
        case Base::VarBinary:
            return 1;
        case Base::Binary:
            return 0;
    }
    // A base that the switch does not list ranks 0, level with Binary.
    return 0;
}

// Precision and scale of an exact numeric type as T-SQL widens it into decimal.
std::pair<int, int> DecimalShape(const SqlType& t) {
    // An unset decimal precision (0) counts as 18, so a bare DECIMAL becomes (18, scale). Every
    // other non-exact type falls to (38, 0).
    switch (t.base) {
        case Base::Decimal:
        case Base::Numeric:
            return {t.precision > 0 ? t.precision : 18, t.scale};
        case Base::TinyInt:
            return {3, 0};
        case Base::SmallInt:
            return {5, 0};
        case Base::Int:
            return {10, 0};
        case Base::BigInt:
            return {19, 0};
        case Base::Bit:
            return {1, 0};
        case Base::Money:
            return {19, 4};
        case Base::SmallMoney:
            return {10, 4};
        default:
            return {38, 0};
    }
}

// Follows T-SQL's decimal result rules per operator. For multiply, decimal(5,2) * decimal(4,1)
// gives p = 5+4+1 = 10 and s = 3. For divide, decimal(10,2) / int (10,0) gives s = max(6, 2+10+1)
// = 13 and p = 10-2+0+13 = 21. Add, subtract and the other operators keep the wider integer part
// plus one: int + decimal(5,2) gives s = 2 and p = 2+10+1 = 13.
SqlType DecimalResult(const SqlType& a, const SqlType& b, Binary::Op op) {
    auto [p1, s1] = DecimalShape(a);
    auto [p2, s2] = DecimalShape(b);
    int p, s;
    switch (op) {
        case Binary::Op::Multiply:
            p = p1 + p2 + 1;
            s = s1 + s2;
            break;
        case Binary::Op::Divide:
            s = std::max(6, s1 + p2 + 1);
            p = p1 - s1 + s2 + s;
            break;
        case Binary::Op::Modulo:
            s = std::max(s1, s2);
            p = std::min(p1 - s1, p2 - s2) + s;
            break;
        default:
            s = std::max(s1, s2);
            p = s + std::max(p1 - s1, p2 - s2) + 1;
            break;
    }
    // When the precision exceeds 38, the scale gives way, but never below 6 unless it was already
    // smaller. For decimal(38,10) * decimal(38,10), p = 77 and s = 20, so 38-(77-20) = -19, s =
    // min(20, max(6, -19)) = 6, and p = 38.
    if (p > 38) {
        s = std::min(s, std::max(6, 38 - (p - s)));
        p = 38;
    }
    // The floors keep a precision of at least 1 and a scale of at least 0 whatever the arithmetic
    // above produced.
    return DecimalOf(std::max(p, 1), std::max(s, 0));
}

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx), so "é" (two bytes) counts as
// one character.
int Utf8Length(std::string_view s) {
    int n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::optional<SqlType> LiteralType(const Literal& l) {
    switch (l.kind) {
        case Literal::Kind::Integer: {
            // Strips leading zeros but keeps the last digit, so "000" becomes "0" and "007"
            // becomes "7".
            std::string_view digits = l.text;
            while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
            // Comparing two 10-digit strings orders them like their values, so "2147483647" is
            // still int while "2147483648" becomes decimal(10,0). The digit count is capped at 38.
            if (digits.size() < 10 || (digits.size() == 10 && digits <= "2147483647")) return Of(Base::Int);
            return DecimalOf(static_cast<int>(std::min<std::size_t>(digits.size(), 38)), 0);
        }
        case Literal::Kind::Decimal: {
            // The precision counts every digit written, leading zeros included. For "123.45", the
            // point is at 3, so the scale is 6-3-1 = 2 and the precision is 5. The clamp keeps the
            // precision at least the scale and at least 1, so ".5" gives decimal(1,1).
            std::size_t point = l.text.find('.');
            int scale = static_cast<int>(l.text.size() - point - 1);
            int precision = static_cast<int>(l.text.size() - 1);
            return DecimalOf(std::clamp(precision, std::max(scale, 1), 38), std::min(scale, 38));
        }
        case Literal::Kind::Float:
            return Of(Base::Float);
        case Literal::Kind::String:
            // Length is in characters, at least 1, so the empty literal '' types as varchar(1).
            return Of(Base::VarChar, std::max(1, Utf8Length(l.text)));
        case Literal::Kind::UnicodeString:
            return Of(Base::NVarChar, std::max(1, Utf8Length(l.text)));
        case Literal::Kind::Binary:
            // The text includes the 0x prefix. Dividing (size-1) by 2 rounds an odd digit count
            // up: "0x1234" gives 2 bytes, "0x123" gives 2 bytes, and a bare "0x" is raised to 1.
            return Of(Base::VarBinary, std::max<int>(1, static_cast<int>(l.text.size() - 1) / 2));
        // NULL has no type of its own; it takes one only at run time.
        case Literal::Kind::Null:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

// Names compare without regard to case, and the first matching source wins when two share a name.
const Source* Scope::Find(std::string_view qualifier) const {
    for (const Source& s : sources_)
        if (automation::EqualsNoCase(s.name, qualifier)) return &s;
    return nullptr;
}

// Matches sysobjects with no schema, dbo or sys; any other schema goes to the catalogue like an
// ordinary table.
bool Binder::IsSystemObjects(const ObjectName& name) {
    return automation::EqualsNoCase(name.table, "sysobjects") &&
           (name.schema.empty() || automation::EqualsNoCase(name.schema, "dbo") ||
            automation::EqualsNoCase(name.schema, "sys"));
}

const std::vector<ColumnInfo>& Binder::SystemObjectsColumns() {
    // Built once per process; the third field is notNull, so of these five columns only `type` may
    // hold Null.
    static const std::vector<ColumnInfo> columns{
        {"id", Of(Base::Int), true},         {"name", Of(Base::NVarChar, 128), true},
        {"xtype", Of(Base::Char, 2), true},  {"type", Of(Base::Char, 2), false},
        {"parent_obj", Of(Base::Int), true},
    };
    return columns;
}

// The catalogue's answer is kept even when it is "no such table", so a missing table is asked
// about only once. The returned pointer refers into the map's node, which a later insert does not
// move.
const std::vector<ColumnInfo>* Binder::TableColumns(std::string_view table) {
    auto it = tables_.find(table);
    if (it == tables_.end()) it = tables_.emplace(std::string(table), catalog_.Columns(table)).first;
    return it->second ? &*it->second : nullptr;
}

// A table that is neither sysobjects nor in the catalogue stays unknown with no columns. Resolve
// and ExpandStar treat that as "could be anything" rather than as empty.
Source Binder::SourceOf(const ObjectName& table, const std::string& alias) {
    Source s;
    s.name = alias.empty() ? table.table : alias;
    s.table = table.table;
    if (IsSystemObjects(table)) {
        s.systemObjects = true;
        s.known = true;
        s.columns = SystemObjectsColumns();
    } else if (const auto* columns = TableColumns(table.table)) {
        s.known = true;
        s.columns = *columns;
    }
    return s;
}

// Sources are added in FROM order, and `outer` lets correlated names reach the enclosing query
// levels.
Scope Binder::ScopeOf(const std::vector<SourcePtr>& from, const Scope* outer) {
    Scope scope(outer);
    for (const SourcePtr& s : from) AddSource(*s, scope);
    return scope;
}

// Joins flatten into the same scope, left side before right. A derived table's query is resolved
// against the enclosing scope, not against the sources already added at this level.
void Binder::AddSource(const TableSource& source, Scope& scope) {
    auto level = nesting_.Enter(0);
    if (const auto* t = std::get_if<TableRef>(&source.node)) {
        scope.Add(SourceOf(t->name, t->alias));
    } else if (const auto* d = std::get_if<DerivedTable>(&source.node)) {
        Source s;
        s.name = d->alias;
        if (auto columns = ColumnsOf(*d->query, scope.Outer())) {
            s.known = true;
            s.columns = std::move(*columns);
        }
        scope.Add(std::move(s));
    } else {
        const auto& j = std::get<Join>(source.node);
        AddSource(*j.left, scope);
        AddSource(*j.right, scope);
    }
}

// A qualified name is settled at the nearest level that has that qualifier; if the column is not
// there, the result is empty and outer levels are not searched. An unqualified name takes the
// first known source at a level that has it. If that level holds an unknown source and no match,
// the search stops rather than wrongly binding to an outer query: for FROM t JOIN u, with u
// unknown and t lacking x, x is left empty.
std::optional<ColumnInfo> Binder::Resolve(const ColumnRef& ref, const Scope& scope) const {
    auto find = [&](const Source& s) -> const ColumnInfo* {
        for (const ColumnInfo& c : s.columns)
            if (automation::EqualsNoCase(c.name, ref.name)) return &c;
        return nullptr;
    };
    for (const Scope* level = &scope; level; level = level->Outer()) {
        if (!ref.qualifier.empty()) {
            if (const Source* s = level->Find(ref.qualifier)) {
                if (const ColumnInfo* c = find(*s)) return *c;
                return std::nullopt;
            }
            continue;
        }
        bool unknown = false;
        for (const Source& s : level->Sources()) {
            if (!s.known) {
                unknown = true;
            } else if (const ColumnInfo* c = find(s)) {
                return *c;
            }
        }
        if (unknown) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<SqlType> Binder::Combine(const std::optional<SqlType>& a, const std::optional<SqlType>& b,
                                       Binary::Op op) {
    // Any operand whose type is unknown makes the result unknown.
    if (!a || !b) return std::nullopt;
    // Text + text is concatenation: the lengths add, capped at 4000 for Unicode or 8000 otherwise,
    // and an unknown or max length (0 or less) on either side gives -1. For example, varchar(10) +
    // nvarchar(20) gives nvarchar(30).
    if (op == Binary::Op::Add && a->IsText() && b->IsText()) {
        bool unicode = a->IsUnicode() || b->IsUnicode();
        int length =
            a->length > 0 && b->length > 0 ? std::min(a->length + b->length, unicode ? 4000 : 8000) : -1;
        return Of(unicode ? Base::NVarChar : Base::VarChar, length);
    }
    const SqlType& high = Rank(a->base) >= Rank(b->base) ? *a : *b;
    // Compared by address, so when both ranks tie, `a` is high and `b` is low even if the two
    // types are equal.
    const SqlType& low = &high == &*a ? *b : *a;
    // With an exact numeric on the other side, both widen by DecimalResult. Otherwise the decimal
    // meets itself: decimal(5,2) + varchar gives s = 2 and p = 2+3+1 = 6.
    if (high.base == Base::Decimal || high.base == Base::Numeric) {
        if (low.IsNumeric() && low.base != Base::Float && low.base != Base::Real)
            return DecimalResult(*a, *b, op);
        return DecimalResult(high, high, op);
    }
    SqlType result = high;
    // Identity is a column property, never carried by a computed value.
    result.identity = false;
    return result;
}

// Names are matched exactly, relying on the parser's upper case. A missing argument types as
// unknown, and a function not named here falls through to the text rule at the end.
std::optional<SqlType> Binder::TypeOfFunction(const Function& f, const Scope& scope) {
    const std::string& n = f.name;
    auto arg = [&](std::size_t i) { return i < f.args.size() ? TypeOf(*f.args[i], scope) : std::nullopt; };
    if (n == "COUNT" || n == "CHARINDEX" || n == "LEN" || n == "DATALENGTH" || n == "OBJECT_ID")
        return Of(Base::Int);
    if (n == "ISNULL") {
        auto first = arg(0);
        // ISNULL takes the first argument's type, or the second's when the first is untyped (e.g.
        // a `?`).
        return first ? first : arg(1);
    }
    auto t = arg(0);
    if (n == "MAX" || n == "MIN" || n == "ROUND" || n == "ABS") {
        if (t) t->identity = false;
        return t;
    }
    if (!t) return std::nullopt;
    if (n == "SUM" || n == "AVG") {
        switch (t->base) {
            case Base::TinyInt:
            case Base::SmallInt:
            case Base::Int:
            case Base::Bit:
                return Of(Base::Int);
            case Base::BigInt:
                return Of(Base::BigInt);
            case Base::Decimal:
            case Base::Numeric:
                // AVG keeps at least 6 decimal places; SUM keeps the argument's scale. Both widen
                // to precision 38.
                return DecimalOf(38, n == "AVG" ? std::max(t->scale, 6) : t->scale);
            case Base::Money:
            case Base::SmallMoney:
                return Of(Base::Money);
            case Base::Float:
            case Base::Real:
                return Of(Base::Float);
            default:
                return std::nullopt;
        }
    }
    // SUBSTRING, REVERSE, UPPER, LOWER, LTRIM, RTRIM: text of the argument's kind.
    if (t->IsBinary()) return Of(Base::VarBinary, t->length);
    if (t->IsUnicode()) return Of(Base::NVarChar, t->base == Base::NText ? -1 : t->length);
    if (t->IsText()) return Of(Base::VarChar, t->base == Base::Text ? -1 : t->length);
    // A non-text argument, such as UPPER(5), is treated as varchar(30).
    return Of(Base::VarChar, 30);
}

// The result is remembered by node address, so each expression is typed once however often it is
// asked for. Each call holds one nesting level for its offset.
std::optional<SqlType> Binder::TypeOf(const Expr& e, const Scope& scope) {
    if (auto known = types_.find(&e); known != types_.end()) return known->second;
    auto level = nesting_.Enter(e.offset);
    // A chain of operators is typed from its innermost operator outwards, each from the kept type
    // of its left operand.
    const std::vector<const Expr*> chain = LeftChain(e);
    // LeftChain lists outermost first, so the reverse walk types the innermost operator first.
    // Each later TypeOfNode then finds its left operand already in types_ and returns without
    // recursing. For a+b-c, `+` is typed first, and `-` reads it, keeping the stack shallow for
    // chains of any length. When `e` is an operator, it heads its own chain, so it is always
    // filled in before `types_.at`.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!types_.contains(*it)) {
            auto type = TypeOfNode(**it, scope);
            types_.emplace(*it, std::move(type));
        }
    if (chain.empty()) {
        auto type = TypeOfNode(e, scope);
        types_.emplace(&e, std::move(type));
    }
    return types_.at(&e);
}

// Handles one node; its operands go back through TypeOf, so they are cached.
std::optional<SqlType> Binder::TypeOfNode(const Expr& e, const Scope& scope) {
    return std::visit(
        [&](const auto& n) -> std::optional<SqlType> {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, Literal>) {
                return LiteralType(n);
            } else if constexpr (std::is_same_v<T, Identity>) {
                // @@IDENTITY is typed as numeric(38,0).
                SqlType t = DecimalOf(38, 0);
                t.base = Base::Numeric;
                return t;
            } else if constexpr (std::is_same_v<T, ColumnRef>) {
                auto c = Resolve(n, scope);
                if (!c || !c->type) return std::nullopt;
                SqlType t = *c->type;
                t.identity = false;
                return t;
            } else if constexpr (std::is_same_v<T, Unary>) {
                // NOT yields a condition, which has no value type. Negate, Plus and BitNot keep
                // the operand's type.
                if (n.op == Unary::Op::Not) return std::nullopt;
                return TypeOf(*n.operand, scope);
            } else if constexpr (std::is_same_v<T, Binary>) {
                // Relies on the enum order: every operator from Equal on is a comparison or
                // logical one and yields no value type.
                if (n.op >= Binary::Op::Equal) return std::nullopt;
                return Combine(TypeOf(*n.left, scope), TypeOf(*n.right, scope), n.op);
            } else if constexpr (std::is_same_v<T, Function>) {
                return TypeOfFunction(n, scope);
            } else if constexpr (std::is_same_v<T, Convert>) {
                SqlType t = n.type;
                // A text or binary target without a length gets 30, so CONVERT(varchar, x) is
                // varchar(30).
                if ((t.IsText() || t.IsBinary()) && t.length == 0) t.length = 30;
                return t;
            } else if constexpr (std::is_same_v<T, Case>) {
                // Only THEN and ELSE values count, and the highest rank wins, ties keeping the
                // earliest. Untyped branches are skipped, and CASE is untyped only when all its
                // branches are.
                std::optional<SqlType> result;
                auto consider = [&](const Expr& branch) {
                    auto t = TypeOf(branch, scope);
                    if (t && (!result || Rank(t->base) > Rank(result->base))) result = t;
                };
                for (const auto& w : n.whens) consider(*w.second);
                if (n.otherwise) consider(*n.otherwise);
                return result;
            } else if constexpr (std::is_same_v<T, ScalarQuery>) {
                // The current scope becomes the outer one, so the subquery can refer to columns of
                // this level. The value's type is that of its first output column.
                auto columns = ColumnsOf(*n.query, &scope);
                if (!columns || columns->empty()) return std::nullopt;
                return columns->front().type;
            } else {
                // Parameters, IS NULL, LIKE, BETWEEN, IN and EXISTS have no type here.
                return std::nullopt;
            }
        },
        e.node);
}

std::optional<std::vector<StarColumn>> Binder::ExpandStar(const SelectItem& item, const Scope& scope) const {
    std::vector<StarColumn> out;
    auto add = [&](const Source& s) {
        for (const ColumnInfo& c : s.columns) {
            ColumnInfo column = c;
            // Starred columns are copies with identity cleared, each paired with the source name
            // that supplies it.
            if (column.type) column.type->identity = false;
            out.push_back({s.name, std::move(column)});
        }
    };
    if (item.starQualifier.empty()) {
        // A bare `*` needs at least one source, and one unknown source makes the whole expansion
        // unknown. `alias.*` looks only at this level.
        if (scope.Sources().empty()) return std::nullopt;
        for (const Source& s : scope.Sources()) {
            if (!s.known) return std::nullopt;
            add(s);
        }
    } else {
        const Source* s = scope.Find(item.starQualifier);
        if (!s || !s->known) return std::nullopt;
        add(*s);
    }
    return out;
}

// An unaliased expression other than a plain column gets an empty name.
std::string Binder::NameOf(const SelectItem& item) {
    if (item.alias) return *item.alias;
    if (item.expr)
        if (const auto* ref = std::get_if<ColumnRef>(&item.expr->node)) return ref->name;
    return {};
}

std::optional<std::vector<ColumnInfo>> Binder::ColumnsOf(const Select& select, const Scope& scope) {
    std::vector<ColumnInfo> columns;
    for (const SelectItem& item : select.items) {
        if (item.star) {
            auto expanded = ExpandStar(item, scope);
            if (!expanded) return std::nullopt;
            // One unknown star makes the whole column list unknown, not just its part.
            for (StarColumn& c : *expanded) columns.push_back(std::move(c.column));
            continue;
        }
        ColumnInfo c;
        c.name = NameOf(item);
        c.type = TypeOf(*item.expr, scope);
        // Only a plain column reference carries the source's NOT NULL; every computed column is
        // reported as nullable.
        if (const auto* ref = std::get_if<ColumnRef>(&item.expr->node))
            if (auto resolved = Resolve(*ref, scope)) c.notNull = resolved->notNull;
        columns.push_back(std::move(c));
    }
    return columns;
}

std::optional<std::vector<ColumnInfo>> Binder::ColumnsOf(const Query& query, const Scope* outer) {
    // Unknown results are kept too, so a derived or scalar query is worked out once per Binder.
    if (auto known = queryColumns_.find(&query); known != queryColumns_.end()) return known->second;
    auto columns = ColumnsOfQuery(query, outer);
    queryColumns_.emplace(&query, columns);
    return columns;
}

// A UNION has the columns of its leftmost member.
std::optional<std::vector<ColumnInfo>> Binder::ColumnsOfQuery(const Query& query, const Scope* outer) {
    auto level = nesting_.Enter(0);
    const Query* q = &query;
    while (const auto* u = std::get_if<Union>(&q->node)) q = u->left.get();
    const auto& select = std::get<Select>(q->node);
    Scope scope = ScopeOf(select.from, outer);
    return ColumnsOf(select, scope);
}

}  // namespace tsql
