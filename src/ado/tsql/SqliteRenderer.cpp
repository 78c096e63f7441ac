#include "ado/tsql/SqliteRenderer.h"

#include <algorithm>
#include <string>

#include "ado/tsql/ColumnConversions.h"
#include "ado/tsql/SqlWriter.h"

namespace tsql {
namespace {

using namespace ast;
using Base = SqlType::Base;

// The rows of sqlite_master as SYSOBJECTS shows them.
constexpr std::string_view kSystemObjects =
    "(SELECT tsql_object_number(name) AS [id], name AS [name], "
    "CASE type WHEN 'table' THEN 'U' WHEN 'view' THEN 'V' ELSE 'TR' END AS [xtype], "
    "CASE type WHEN 'table' THEN 'U' WHEN 'view' THEN 'V' ELSE 'TR' END AS [type], 0 AS [parent_obj] "
    "FROM sqlite_master WHERE type IN ('table', 'view', 'trigger') AND name NOT LIKE 'sqlite!_%' ESCAPE '!')";

constexpr std::string_view kNoCase = " COLLATE NOCASE";

// What SQLite writes otherwise than the other backends (see SqliteRenderer.h); one per translation.
class SqliteWriter final : public SqlWriter {
  public:
    SqliteWriter(const Catalog& catalog, std::string_view text)
        : SqlWriter(catalog, text,
                    Style{.collation = kNoCase,
                          .parameterMark = '?',
                          .rowAddress = "rowid",
                          .integerType = "INTEGER",
                          .numericType = "NUMERIC",
                          .textType = "TEXT",
                          .systemObjects = kSystemObjects,
                          .unionMemberOpen = "SELECT * FROM (",
                          .derivedAlias = "",
                          .collateGroupTerms = true,
                          .binaryLiteral = {"X'", "'"},
                          .storedDateTime = {"", ""},
                          .dateTimeFromText = {"tsql_datetime(", ")"},
                          .integerAverage = {"CAST(", " AS INTEGER)"},
                          .bitValue = {"(", " <> 0)"}}) {}

  private:
    // Brackets, unless the name holds one.
    std::string Quote(std::string_view name) const override {
        if (name.find(']') == std::string_view::npos) return "[" + std::string(name) + "]";
        return Quoted(name, '"');
    }

    std::string DeclaredType(const SqlType& type) const override { return SqliteColumnType(type); }
    std::optional<SqlType> IntoType(const std::optional<SqlType>& source) const override { return source; }

    // SQLite cannot change a column in place: the provider rebuilds the table, converting the
    // values (ColumnConversions.h). A change the server refuses is refused here, before anything
    // of the batch runs, as on the other backends; the rebuild checks again for a column the
    // catalogue does not know yet.
    void AlterColumn(const AlterTable& alter, Steps& steps) override {
        const ColumnDefinition& c = alter.columns.front();
        if (const std::optional<SqlType> old = ColumnType(alter.table.table, c.name)) {
            if (auto refused = ColumnChangeRefused(*old, c.type, c.name))
                Fail(*refused + "; table", alter.table.table, alter.table.offset);
        }
        steps.push_back({AlterColumnStep{alter.table.table, c.name, c.type, c.notNull}});
    }

    // Every text term gets NOCASE; DISTINCT and UNION compare text exactly anyway.
    void OrderTail(const OrderItem& item, const std::optional<SqlType>& type, bool,
                   std::string& out) const override {
        if (IsText(type)) out += kNoCase;
        if (item.descending) out += " DESC";
    }

    // SQLite's functions take any value where text is expected.
    void AsText(const Expr& e, const Scope& scope, std::string& out) override { Expression(e, scope, out); }

    void AddUntyped(const Binary& b, const std::optional<SqlType>&, const std::optional<SqlType>&,
                    const Scope& scope, std::string& out) override {
        // tsql_add decides per row: concatenation of two texts, else a sum.
        out += "tsql_add(";
        Expression(*b.left, scope, out);
        out += ", ";
        Expression(*b.right, scope, out);
        out += ")";
    }

    void Quotient(const Binary& b, const std::optional<SqlType>& l, const std::optional<SqlType>& r,
                  const Scope& scope, std::string& out) override {
        bool exact = (l && l->IsNumeric() && !l->IsInteger()) || (r && r->IsNumeric() && !r->IsInteger());
        out += b.op == Binary::Op::Divide ? "tsql_divide(" : "tsql_modulo(";
        if (exact) out += "CAST(";
        Side(*b.left, l, r, scope, out);
        if (exact) out += " AS REAL)";
        out += ", ";
        Side(*b.right, r, l, scope, out);
        out += ")";
    }

    // SQLite has no ^ (and (a | b) - (a & b) would need each operand twice): tsql_xor.
    void ExclusiveOr(const Binary& b, const std::optional<SqlType>&, const std::optional<SqlType>&,
                     const Scope& scope, std::string& out) override {
        out += "tsql_xor(";
        Expression(*b.left, scope, out);
        out += ", ";
        Expression(*b.right, scope, out);
        out += ")";
    }

    // round() takes no negative length: tens, hundreds ... divide, round and multiply back.
    void Round(const Expr& value, int places, bool negative, const Scope& scope, std::string& out) override {
        if (!negative) {
            out += "round(";
            Expression(value, scope, out);
            out += ", " + std::to_string(places) + ")";
            return;
        }
        std::string power = "1" + std::string(static_cast<std::size_t>(std::min(places, 18)), '0');
        auto type = TypeOf(value, scope);
        bool integer = type && type->IsInteger();
        out += integer ? "CAST(round(CAST(" : "(round(CAST(";
        Expression(value, scope, out);
        out += " AS REAL) / " + power + ") * " + power + (integer ? " AS INTEGER)" : ")");
    }

    void Substring(const Function& f, const Scope& scope, std::string& out) override {
        Call("tsql_substring", f.args, scope, out);
    }

    void DataLength(const Function& f, const Scope& scope, std::string& out) override {
        auto type = TypeOf(*f.args[0], scope);
        out += "datalength(";
        Expression(*f.args[0], scope, out);
        if (type && type->IsUnicode()) out += ", 2";
        out += ")";
    }

    // The number of a table or view; a literal name may be qualified and bracketed.
    void ObjectId(const Function& f, const Scope& scope, std::string& out) override {
        out +=
            "(SELECT tsql_object_number(name) FROM sqlite_master WHERE type IN ('table', 'view') AND name = ";
        if (const Literal* l = TextLiteral(*f.args[0])) {
            std::string_view name = l->text;
            if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
            if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
                name = name.substr(1, name.size() - 2);
            out += QuoteText(name);
        } else {
            Expression(*f.args[0], scope, out);
        }
        out += kNoCase;
        out += ")";
    }

    // Datetimes are stored text (StoredDateTime.h); decimals are REAL rounded to their scale.
    void ConvertValue(const SqlType& t, const Expr& x, const std::optional<SqlType>&, const Scope& scope,
                      std::string& out) override {
        if (t.IsDateTime()) {
            out += "tsql_datetime(";
            Expression(x, scope, out);
            out += ")";
        } else if (t.IsInteger()) {
            out += "CAST(";
            Converted(x, t, scope, out);
            out += " AS INTEGER)";
        } else if (t.base == Base::Decimal || t.base == Base::Numeric || t.base == Base::Money ||
                   t.base == Base::SmallMoney) {
            int scale = t.base == Base::Money || t.base == Base::SmallMoney ? 4 : t.scale;
            out += "round(CAST(";
            Converted(x, t, scope, out);
            out += " AS REAL), " + std::to_string(scale) + ")";
        } else if (t.IsNumeric()) {
            out += "CAST(";
            Converted(x, t, scope, out);
            out += " AS REAL)";
        } else {
            out += "CAST(";
            Expression(x, scope, out);
            out += " AS BLOB)";
        }
    }

    // SQLite's LIKE ignores the case of ASCII letters; a pattern that is not a literal, or holds a
    // [ ] class, goes to tsql_like with the server's wildcards.
    void Like(const ast::Like& l, const Scope& scope, std::string& out) override {
        const Literal* pattern = TextLiteral(*l.pattern);
        if (pattern && pattern->text.find('[') == std::string::npos) {
            out += "(";
            Expression(*l.operand, scope, out);
            out += l.negated ? " NOT LIKE " : " LIKE ";
            Expression(*l.pattern, scope, out);
            if (l.escape) {
                out += " ESCAPE ";
                Expression(*l.escape, scope, out);
            }
            out += ")";
            return;
        }
        out += l.negated ? "(NOT tsql_like(" : "(tsql_like(";
        Expression(*l.operand, scope, out);
        out += ", ";
        Expression(*l.pattern, scope, out);
        if (l.escape) {
            out += ", ";
            Expression(*l.escape, scope, out);
        }
        out += "))";
    }
};

}  // namespace

Program SqliteRenderer::Render(const ast::Batch& batch, std::string_view text, const Catalog& catalog) const {
    return SqliteWriter(catalog, text).Write(batch);
}

std::string SqliteColumnType(const SqlType& type) {
    // SQLite's type names take only numbers in parentheses: "(max)" is written as a quoted name.
    return type.length < 0 ? "\"" + type.ToString() + "\"" : type.ToString();
}

}  // namespace tsql
