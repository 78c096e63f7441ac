#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ado/tsql/Ast.h"
#include "ado/tsql/Catalog.h"
#include "ado/tsql/Nesting.h"
#include "ado/tsql/SqlType.h"
#include "automation/NoCase.h"

namespace tsql {

// A column as a name reaches it: a table's column or an output column of a query.
using ColumnInfo = CatalogColumn;

// One entry of a FROM clause as names reach it.
struct Source {
    std::string name;            // the alias, else the table's name
    std::string table;           // the table it reads; empty for a derived table
    bool known = false;          // its columns are known (from the catalogue or the derived query)
    bool systemObjects = false;  // SYSOBJECTS, which the renderers provide themselves
    std::vector<ColumnInfo> columns;
};

// The sources that the names of one query level see, inside the levels around it.
class Scope {
  public:
    explicit Scope(const Scope* outer = nullptr) : outer_(outer) {}
    const Scope* Outer() const { return outer_; }
    const std::vector<Source>& Sources() const { return sources_; }
    void Add(Source source) { sources_.push_back(std::move(source)); }
    // The source that `qualifier` names at this level (alias, or table name when not aliased).
    const Source* Find(std::string_view qualifier) const;

  private:
    const Scope* outer_;
    std::vector<Source> sources_;
};

// A column that `*` or `alias.*` stands for, with the source that gives it.
struct StarColumn {
    std::string source;
    ColumnInfo column;
};

// What the names and expressions of a parsed batch mean in T-SQL, whatever the backend: which
// table and column a name reaches, the columns a `*` stands for and the T-SQL type of every
// expression (ISNULL takes its first argument's type, `+` of two texts is text, COUNT is int ...).
// Types are empty where T-SQL decides only at run time (a `?`, NULL) or where the catalogue does
// not know the table. Reads the catalogue once per table and types every expression once (it
// keeps each node's type and each query's columns). Goes down the tree at most kMaxTreeDepth levels
// (Nesting.h), else throws LimitError. One translation, one thread; the catalogue, the tree and
// `text`, the T-SQL text (for the positions of errors), must outlive it.
class Binder {
  public:
    Binder(const Catalog& catalog, std::string_view text)
        : catalog_(catalog), nesting_(text, kMaxTreeDepth) {}

    // The columns of a table as the catalogue declares them; null when it has no such table.
    const std::vector<ColumnInfo>* TableColumns(std::string_view table);
    static bool IsSystemObjects(const ast::ObjectName& name);
    static const std::vector<ColumnInfo>& SystemObjectsColumns();

    // The scope of a query level whose FROM clause is `from`.
    Scope ScopeOf(const std::vector<ast::SourcePtr>& from, const Scope* outer);
    void AddSource(const ast::TableSource& source, Scope& scope);
    // The source that a table of FROM is, under `alias` (empty: under its own name).
    Source SourceOf(const ast::ObjectName& table, const std::string& alias);

    std::optional<ColumnInfo> Resolve(const ast::ColumnRef& ref, const Scope& scope) const;
    std::optional<SqlType> TypeOf(const ast::Expr& e, const Scope& scope);
    // The columns that `*` or `alias.*` stands for, in order; nothing when a source is unknown.
    std::optional<std::vector<StarColumn>> ExpandStar(const ast::SelectItem& item, const Scope& scope) const;
    // The output columns of a query, named as the server names them; nothing when a `*` of an
    // unknown table makes them unknown.
    std::optional<std::vector<ColumnInfo>> ColumnsOf(const ast::Query& query, const Scope* outer);
    std::optional<std::vector<ColumnInfo>> ColumnsOf(const ast::Select& select, const Scope& scope);

    // The name of a select-list entry: its alias, else the column's name as written, else empty.
    static std::string NameOf(const ast::SelectItem& item);

  private:
    // The type of an arithmetic result of `a` and `b` by T-SQL's type precedence.
    static std::optional<SqlType> Combine(const std::optional<SqlType>& a, const std::optional<SqlType>& b,
                                          ast::Binary::Op op);
    std::optional<SqlType> TypeOfFunction(const ast::Function& f, const Scope& scope);
    // The type of `e` from those of its operands.
    std::optional<SqlType> TypeOfNode(const ast::Expr& e, const Scope& scope);
    std::optional<std::vector<ColumnInfo>> ColumnsOfQuery(const ast::Query& query, const Scope* outer);

    const Catalog& catalog_;
    Nesting nesting_;
    std::unordered_map<const ast::Expr*, std::optional<SqlType>> types_;
    std::unordered_map<const ast::Query*, std::optional<std::vector<ColumnInfo>>> queryColumns_;
    std::unordered_map<std::string, std::optional<std::vector<ColumnInfo>>, automation::NoCaseHash,
                       automation::NoCaseEqual>
        tables_;
};

}  // namespace tsql
