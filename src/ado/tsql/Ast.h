#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ado/tsql/SqlType.h"

// The syntax tree of a T-SQL batch, as the Parser builds it from the text and a Renderer reads it.
// It says what the text means in T-SQL and nothing about any backend. Names keep the spelling of
// the text (brackets and quotes removed). A tree owns its nodes; it is immutable once parsed.
namespace tsql::ast {

struct Expr;
struct Query;
struct TableSource;
struct Statement;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<Query>;
using SourcePtr = std::unique_ptr<TableSource>;
using StatementPtr = std::unique_ptr<Statement>;

// A table name: [server.][database.][schema.]table. Only `table` names anything on the backends.
struct ObjectName {
    std::string table;
    std::string schema;  // as written (dbo ...), empty when not given
    std::size_t offset = 0;
};

// ---- Expressions -------------------------------------------------------------------------------

struct Literal {
    enum class Kind { Integer, Decimal, Float, String, UnicodeString, Binary, Null };
    Kind kind = Kind::Null;
    std::string text;  // digits as written; the value of a string (quotes removed); 0x... for binary
};

// A positional `?`; `index` counts the marks of the whole batch in text order, from 0.
struct Parameter {
    int index = 0;
};

// @@IDENTITY (the only system variable the subset has).
struct Identity {};

// [qualifier.]name; `qualifier` is the table or alias (its last part when more are written).
struct ColumnRef {
    std::string qualifier;
    std::string name;
};

struct Unary {
    enum class Op { Negate, Plus, BitNot, Not };
    Op op;
    ExprPtr operand;
};

struct Binary {
    enum class Op {
        Add,
        Subtract,
        Multiply,
        Divide,
        Modulo,
        BitAnd,
        BitOr,
        BitXor,  // scalar
        Equal,
        NotEqual,
        Less,
        Greater,
        LessEqual,
        GreaterEqual,  // comparison
        And,
        Or,  // logical
    };
    Op op;
    ExprPtr left, right;
};

// name(args): ISNULL, COUNT, MAX, CHARINDEX ... `name` is upper case. COUNT(*) has `star`.
struct Function {
    std::string name;
    std::vector<ExprPtr> args;
    bool star = false;
    bool distinct = false;
};

// CONVERT(type, operand) and CAST(operand AS type).
struct Convert {
    SqlType type;
    ExprPtr operand;
};

// CASE [operand] WHEN ... THEN ... [ELSE ...] END.
struct Case {
    ExprPtr operand;  // null for the searched form
    std::vector<std::pair<ExprPtr, ExprPtr>> whens;
    ExprPtr otherwise;  // null when no ELSE
};

struct IsNull {
    ExprPtr operand;
    bool negated = false;
};

struct Like {
    ExprPtr operand, pattern, escape;  // escape null when not given
    bool negated = false;
};

struct Between {
    ExprPtr operand, low, high;
    bool negated = false;
};

struct InList {
    ExprPtr operand;
    std::vector<ExprPtr> items;
    bool negated = false;
};

struct InQuery {
    ExprPtr operand;
    QueryPtr query;
    bool negated = false;
};

struct Exists {
    QueryPtr query;
};

// (SELECT ...) used as a value.
struct ScalarQuery {
    QueryPtr query;
};

struct Expr {
    // Frees the nodes below in a loop: a chain of thousands of operators is no deeper a call.
    ~Expr();

    std::variant<Literal, Parameter, Identity, ColumnRef, Unary, Binary, Function, Convert, Case, IsNull,
                 Like, Between, InList, InQuery, Exists, ScalarQuery>
        node;
    std::size_t offset = 0;
};

// `e` followed by the left operands below it that are operators too, outermost first: for
// `a + b - c` the `-`, then the `+`; empty when `e` is no operator. The parser reads such a chain in
// a loop, and the binder and the writers go along it in a loop too: it is as long as the text
// makes it, not bounded by the nesting limit.
std::vector<const Expr*> LeftChain(const Expr& e);

// True when the expression is a condition (comparison, logical operator, IS NULL, LIKE, IN,
// BETWEEN, EXISTS), as WHERE, ON, HAVING, WHEN and IF need one.
bool IsCondition(const Expr& e);

// ---- Queries -----------------------------------------------------------------------------------

// One entry of a select list: `*`, `alias.*`, or an expression with or without alias
// (`alias = expr`, `expr AS alias`, `expr alias`).
struct SelectItem {
    bool star = false;
    std::string starQualifier;  // `alias.*`; empty for `*`
    ExprPtr expr;
    std::optional<std::string> alias;
};

struct TableRef {
    ObjectName name;
    std::string alias;  // empty when none
};

struct DerivedTable {
    QueryPtr query;
    std::string alias;  // empty when none
};

struct Join {
    enum class Kind { Inner, Left, Right, Full, Cross };
    Kind kind = Kind::Inner;
    SourcePtr left, right;
    ExprPtr on;  // null for CROSS JOIN
};

struct TableSource {
    std::variant<TableRef, DerivedTable, Join> node;
};

struct Select {
    bool distinct = false;
    std::optional<long long> top;
    std::vector<SelectItem> items;
    std::optional<ObjectName> into;  // SELECT ... INTO table
    std::vector<SourcePtr> from;     // comma-separated sources; empty without FROM
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

// left UNION [ALL] right.
struct Union {
    bool all = false;
    QueryPtr left, right;
};

struct Query {
    std::variant<Select, Union> node;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

// ---- Statements --------------------------------------------------------------------------------

struct SelectStatement {
    QueryPtr query;
    std::vector<OrderItem> orderBy;
};

struct Insert {
    ObjectName table;
    std::vector<std::string> columns;        // empty: all columns in declared order
    std::vector<std::vector<ExprPtr>> rows;  // VALUES (...), (...)
    QueryPtr query;                          // INSERT ... SELECT; null with VALUES
};

struct Assignment {
    std::string qualifier;  // SET alias.column = ...
    std::string column;
    ExprPtr value;
    std::size_t offset = 0;
};

// UPDATE target SET ... [FROM ...] [WHERE ...]; `target` names a table or an alias of FROM.
struct Update {
    ObjectName target;
    std::vector<Assignment> assignments;
    std::vector<SourcePtr> from;
    ExprPtr where;
};

// DELETE [FROM] target [FROM ...] [WHERE ...]; `target` names a table or an alias of FROM.
struct Delete {
    ObjectName target;
    std::vector<SourcePtr> from;
    ExprPtr where;
};

struct ColumnDefinition {
    std::string name;
    SqlType type;
    bool notNull = false;
};

struct AlterTable {
    enum class Action { AddColumns, AlterColumn, DropColumns };
    ObjectName table;
    Action action = Action::AddColumns;
    std::vector<ColumnDefinition> columns;  // ADD (one or more) and ALTER COLUMN (one)
    std::vector<std::string> dropped;       // DROP COLUMN
};

struct If {
    ExprPtr condition;
    StatementPtr then;
    StatementPtr otherwise;  // null without ELSE
};

struct Block {
    std::vector<StatementPtr> statements;
};

struct RaiseError {
    std::string message;
    int severity = 16;
    int state = 1;
};

struct SetIsolation {
    bool readUncommitted = false;  // READ UNCOMMITTED, else READ COMMITTED
};

struct Statement {
    std::variant<SelectStatement, Insert, Update, Delete, AlterTable, If, Block, RaiseError, SetIsolation>
        node;
    int firstParam = 0;  // index of the first `?` at or after the statement's start
    int paramCount = 0;  // `?` marks inside the statement (its branches included)
};

struct Batch {
    std::vector<StatementPtr> statements;
    int paramCount = 0;
};

}  // namespace tsql::ast
