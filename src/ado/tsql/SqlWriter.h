#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ado/tsql/Ast.h"
#include "ado/tsql/Binder.h"
#include "ado/tsql/Catalog.h"
#include "ado/tsql/Nesting.h"
#include "ado/tsql/Program.h"
#include "ado/tsql/SqlType.h"

namespace tsql {

// Writes the Program of one parsed T-SQL batch in a backend's SQL so that it means there what it
// means on the server. This class walks the tree and writes what every backend writes alike; the
// writer of a backend derives from it, gives its spellings (Style) and answers the hooks below.
// What every backend does:
//
// - `*` and `alias.*` are expanded from the catalogue, so that every result column carries the
//   server's name (the alias, else the column as written, else as declared); an expression
//   without alias has the empty name.
// - Text compares without regard to case: every comparison (=, <>, <, >, <=, >=, IN, BETWEEN,
//   simple CASE) where a text value meets text or a `?` gets the backend's case-insensitive
//   collation, and so does MIN/MAX of text.
// - Values meet as the server converts them (the side of lower type precedence is converted): a
//   text literal that meets a datetime becomes the stored datetime form (StoredDateTime.h), a `?`
//   or text expression meeting a datetime is converted from text; a text literal that meets a
//   number becomes that number ('' is 0 for the integer types), other text meeting a number is
//   CAST; a number literal meeting text is written as text. The same holds for INSERT values and
//   UPDATE assignments against the declared column types. A literal that does not convert fails
//   the translation.
// - ISNULL(a, b) is coalesce(a, b) with b converted to a's type (isnull(intcol,'') gives 0,
//   isnull(varchar(2) col,'abc') gives 'ab'); `+` of two texts is ||, of numbers +.
// - SELECT ... INTO t becomes CREATE TABLE t with the declared types of what it receives (and
//   NOT NULL, not IDENTITY) followed by INSERT ... SELECT.
// - UPDATE ... FROM and DELETE target FROM keep the server's reading of the target (an alias of
//   FROM, or the one FROM entry that reads the target table, else the target table joined in):
//   UPDATE becomes an UPDATE ... FROM over a derived table keyed by the target's row address,
//   DELETE a DELETE ... WHERE address IN (SELECT target.address ...).
// - IF becomes an IfStep whose condition is SELECT CASE WHEN ... THEN 1 ELSE 0 END; SELECT
//   @@IDENTITY an IdentityStep, RAISERROR a RaiseErrorStep, SET TRANSACTION ISOLATION LEVEL a
//   SetIsolationStep. A statement's `?` marks are numbered from 1 (see SqlStep).
//
// Every node of the tree is written once, so that the SQL grows with the text and no faster: where
// a form would need a value twice, a backend writes one that needs it once (a comparison that is
// already Null for Null, a function of its own). A chain of operators is written in a loop; every
// other level of the tree counts against kMaxTreeDepth (Nesting.h), past which Write throws LimitError.
//
// One writer per translation: it holds the translation's Binder; the catalogue and the T-SQL text
// (for the positions of errors) must outlive it. One thread.
class SqlWriter {
  public:
    virtual ~SqlWriter() = default;
    SqlWriter(const SqlWriter&) = delete;
    SqlWriter& operator=(const SqlWriter&) = delete;

    // Throws SyntaxError where the meaning cannot be kept.
    Program Write(const ast::Batch& batch);

  protected:
    // What encloses an expression or a literal.
    struct Wrap {
        std::string_view open, close;
    };

    // The spellings that differ between backends where the SQL is otherwise the same.
    struct Style {
        std::string_view collation;        // follows a text term compared without regard to case
        char parameterMark;                // precedes the number of a `?` mark
        std::string_view rowAddress;       // the hidden column that addresses a row of a table
        std::string_view integerType;      // the types CAST takes for a whole number,
        std::string_view numericType;      // for an exact number
        std::string_view textType;         // and for text
        std::string_view systemObjects;    // the source that SYSOBJECTS reads
        std::string_view unionMemberOpen;  // opens a member of UNION that cannot stand bare
        std::string_view derivedAlias;     // names a derived table without alias; empty: none
        bool collateGroupTerms;            // GROUP BY terms of text type get the collation
        Wrap binaryLiteral;                // around the hex digits of a binary literal
        Wrap storedDateTime;               // around a quoted stored datetime
        Wrap dateTimeFromText;             // around a `?` or text expression meeting a datetime
        Wrap integerAverage;               // around AVG of whole numbers, which stays whole
        Wrap bitValue;                     // around a number that becomes bit: 1 unless 0, Null for Null
    };

    SqlWriter(const Catalog& catalog, std::string_view text, const Style& style);

    // ---- hooks -------------------------------------------------------------------------------

    // A name of a table, column or alias.
    virtual std::string Quote(std::string_view name) const = 0;
    // The declaration of a column of T-SQL type `type` (ADD COLUMN, SELECT INTO).
    virtual std::string DeclaredType(const SqlType& type) const = 0;
    // The type that SELECT INTO declares for values of type `source`; nothing: none.
    virtual std::optional<SqlType> IntoType(const std::optional<SqlType>& source) const = 0;
    // A table or a column that a statement has just declared under these names (by default
    // nothing more is written).
    virtual void TableDeclared(const std::string& table, Steps& steps);
    virtual void ColumnDeclared(const std::string& table, const std::string& column, Steps& steps);
    // ALTER TABLE t ALTER COLUMN c type.
    virtual void AlterColumn(const ast::AlterTable& alter, Steps& steps) = 0;

    // The terms that follow an ORDER BY expression of type `type`; `selectListTerms` when the
    // terms must be the very expressions of the select list (UNION, DISTINCT).
    virtual void OrderTail(const ast::OrderItem& item, const std::optional<SqlType>& type,
                           bool selectListTerms, std::string& out) const = 0;
    // `e` as text, as the server converts a value passed where text is expected.
    virtual void AsText(const ast::Expr& e, const Scope& scope, std::string& out) = 0;
    // `+` where a side is typed only at run time (a `?`, NULL), the other neither number nor
    // text; `l` and `r` are the sides' types.
    virtual void AddUntyped(const ast::Binary& b, const std::optional<SqlType>& l,
                            const std::optional<SqlType>& r, const Scope& scope, std::string& out) = 0;
    // `/` and `%`, as the server divides (integers truncated, a zero divisor an error).
    virtual void Quotient(const ast::Binary& b, const std::optional<SqlType>& l,
                          const std::optional<SqlType>& r, const Scope& scope, std::string& out) = 0;
    // `^`, bitwise exclusive or.
    virtual void ExclusiveOr(const ast::Binary& b, const std::optional<SqlType>& l,
                             const std::optional<SqlType>& r, const Scope& scope, std::string& out) = 0;
    // ROUND(value, places), or ROUND(value, -places) when `negative` (to tens, hundreds ...).
    virtual void Round(const ast::Expr& value, int places, bool negative, const Scope& scope,
                       std::string& out) = 0;
    virtual void Substring(const ast::Function& f, const Scope& scope, std::string& out) = 0;
    virtual void DataLength(const ast::Function& f, const Scope& scope, std::string& out) = 0;
    virtual void ObjectId(const ast::Function& f, const Scope& scope, std::string& out) = 0;
    // CONVERT of `x` (of type `own`) to a datetime (from a value that is none), a number other
    // than bit, or a binary type.
    virtual void ConvertValue(const SqlType& to, const ast::Expr& x, const std::optional<SqlType>& own,
                              const Scope& scope, std::string& out) = 0;
    virtual void Like(const ast::Like& l, const Scope& scope, std::string& out) = 0;

    // ---- what the hooks write with -----------------------------------------------------------

    [[noreturn]] void Fail(std::string_view problem, std::string construct, std::size_t offset) const;
    // Up to 20 characters of the text from `offset`, within its line.
    std::string_view SourceAt(std::size_t offset) const;
    // A statement changing the schema, with no `?` marks.
    SqlStep SchemaStep(std::string text) const;

    std::optional<SqlType> TypeOf(const ast::Expr& e, const Scope& scope) { return binder_.TypeOf(e, scope); }
    // The declared type of a table's column; nothing when the catalogue does not know it.
    std::optional<SqlType> ColumnType(std::string_view table, std::string_view column);

    void Expression(const ast::Expr& e, const Scope& scope, std::string& out);
    // `e` as the server converts it into a value of type `target` (a comparison partner of higher
    // precedence, the column of an assignment, ISNULL's first argument). `truncate` cuts text to
    // the target's length.
    void Converted(const ast::Expr& e, const std::optional<SqlType>& target, const Scope& scope,
                   std::string& out, bool truncate = false);
    // name(args).
    void Call(std::string_view name, const std::vector<ast::ExprPtr>& args, const Scope& scope,
              std::string& out);
    // name(args) whose first `texts` arguments are text.
    void TextCall(std::string_view name, const std::vector<ast::ExprPtr>& args, const Scope& scope,
                  std::string& out, std::size_t texts);
    // (left op right), a text side converted to a number that the other side is.
    void Infix(const ast::Binary& b, const std::optional<SqlType>& l, const std::optional<SqlType>& r,
               std::string_view op, const Scope& scope, std::string& out);
    // A side of arithmetic of type `own`: converted to `other` when it is text and that a number.
    void Side(const ast::Expr& e, const std::optional<SqlType>& own, const std::optional<SqlType>& other,
              const Scope& scope, std::string& out);

    // `text` enclosed in `mark`, a `mark` within it doubled.
    static std::string Quoted(std::string_view text, char mark);
    static std::string QuoteText(std::string_view text) { return Quoted(text, '\''); }
    static bool IsText(const std::optional<SqlType>& t) { return t && t->IsText(); }
    static bool IsNumber(const std::optional<SqlType>& t) { return t && t->IsNumeric(); }
    static bool IsDate(const std::optional<SqlType>& t) { return t && t->IsDateTime(); }
    static const ast::Literal* TextLiteral(const ast::Expr& e);
    static const ast::Literal* NumberLiteral(const ast::Expr& e);

  private:
    using Columns = std::optional<std::vector<ColumnInfo>>;

    void Statement(const ast::Statement& s, Steps& steps);
    SqlStep Step(const ast::Statement& s, std::string text) const;
    void SelectStatementSteps(const ast::SelectStatement& s, const ast::Statement& statement, Steps& steps);
    void SelectIntoSteps(const ast::ObjectName& into, const Columns& columns, const ast::Statement& statement,
                         std::string select, Steps& steps);

    // Writes a query; answers its output columns (nothing when a `*` cannot be expanded).
    Columns QueryText(const ast::Query& q, const Scope* outer, std::string& out,
                      const std::vector<ast::OrderItem>* order);
    Columns MemberText(const ast::Query& q, const Scope* outer, std::string& out, bool leftmost);
    Columns SelectText(const ast::Select& s, const Scope* outer, std::string& out,
                       const std::vector<ast::OrderItem>* order);
    void OrderTerm(const ast::OrderItem& item, const Columns& columns, const Scope& scope, std::string& out,
                   bool selectListTerms);
    void SourceText(const ast::TableSource& source, const Scope& scope, std::string& out);

    struct Target;
    const ast::TableRef* TargetOf(const ast::ObjectName& target,
                                  const std::vector<ast::SourcePtr>& from) const;
    Target TargetFrom(const ast::ObjectName& target, const std::vector<ast::SourcePtr>& from);
    void CheckQualifier(const ast::Assignment& a, std::string_view target) const;
    std::string InsertText(const ast::Insert& insert);
    std::string UpdateText(const ast::Update& update);
    std::string DeleteText(const ast::Delete& del);
    void AlterSteps(const ast::AlterTable& alter, Steps& steps);
    void IfSteps(const ast::If& node, const ast::Statement& statement, Steps& steps);

    void LiteralText(const ast::Literal& l, std::string& out) const;
    // How two values meet in a comparison.
    enum class Meeting;
    static Meeting MeetingOf(const std::optional<SqlType>& l, const std::optional<SqlType>& r);
    void Comparison(const ast::Binary& b, const Scope& scope, std::string& out);
    void Operand(const ast::Expr& operand, const std::optional<SqlType>& type, const Scope& scope,
                 std::string& out);
    void Item(const ast::Expr& item, const std::optional<SqlType>& operandType, const Scope& scope,
              std::string& out);
    void Arithmetic(const ast::Binary& b, const Scope& scope, std::string& out);
    void FunctionText(const ast::Function& f, const ast::Expr& e, const Scope& scope, std::string& out);
    void RoundText(const ast::Function& f, const Scope& scope, std::string& out);
    void ConvertText(const ast::Convert& c, const Scope& scope, std::string& out);
    void CaseText(const ast::Case& c, const Scope& scope, std::string& out);
    // Expression without its level of nesting: what `e` itself writes.
    void Node(const ast::Expr& e, const Scope& scope, std::string& out);
    // A chain of operators (ast::LeftChain), in a loop.
    void Chain(const std::vector<const ast::Expr*>& chain, const Scope& scope, std::string& out);

    // The operand that Chain leaves out of the operator it writes, and where it would have gone.
    struct Hole {
        const ast::Expr* operand = nullptr;
        const std::string* out = nullptr;
        std::size_t at = 0;
        int seen = 0;
    };

    const Style style_;
    Binder binder_;
    std::string_view text_;
    int base_ = 0;  // the first `?` of the statement being written, whose marks count from 1
    Nesting nesting_;
    Hole hole_;
};

}  // namespace tsql
