/*
 * Reads T-SQL text into an ast::Batch by recursive descent over the tokens from Lex.
 * ParseStatement dispatches on the first keyword; queries, table sources and expressions descend
 * through a precedence ladder from ParseOr down to ParsePrimary, all moving the one cursor pos_.
 * Each recursive entry takes a level from nesting_, which throws LimitError past kMaxNesting or
 * when the stack runs short, and each tree node passes Count, which enforces the caller's node
 * limit. Statements and clauses outside the supported subset throw SyntaxError naming them, and
 * each '?' takes the next parameter number in text order.
 */
#include "ado/tsql/Parser.h"

#include <array>
#include <charconv>
#include <utility>

#include "ado/tsql/Lexer.h"
#include "ado/tsql/LimitError.h"
#include "ado/tsql/Nesting.h"
#include "ado/tsql/SyntaxError.h"
#include "automation/NoCase.h"

namespace tsql {
namespace {

using namespace ast;
using Kind = Token::Kind;

// The accepted argument counts per function, both bounds inclusive; COUNT(*) counts as one.
struct FunctionArity {
    std::string_view name;
    int minArgs, maxArgs;
};

// The functions of the subset with the number of arguments each takes.
constexpr std::array kFunctions{
    FunctionArity{"ISNULL", 2, 2},     FunctionArity{"COUNT", 1, 1},     FunctionArity{"MAX", 1, 1},
    FunctionArity{"MIN", 1, 1},        FunctionArity{"SUM", 1, 1},       FunctionArity{"AVG", 1, 1},
    FunctionArity{"ROUND", 2, 2},      FunctionArity{"ABS", 1, 1},       FunctionArity{"CHARINDEX", 2, 3},
    FunctionArity{"REVERSE", 1, 1},    FunctionArity{"SUBSTRING", 3, 3}, FunctionArity{"LEN", 1, 1},
    FunctionArity{"DATALENGTH", 1, 1}, FunctionArity{"UPPER", 1, 1},     FunctionArity{"LOWER", 1, 1},
    FunctionArity{"LTRIM", 1, 1},      FunctionArity{"RTRIM", 1, 1},     FunctionArity{"OBJECT_ID", 1, 1},
};

// The names after which ParseFunction accepts DISTINCT or ALL; they must already be upper case, as
// ParseFunction makes them.
bool IsAggregate(std::string_view name) {
    return name == "COUNT" || name == "MAX" || name == "MIN" || name == "SUM" || name == "AVG";
}

class Parser {
  public:
    // `maxNodes` 0: no limit on the number of nodes.
    Parser(std::string_view text, std::size_t maxNodes)
        : text_(text), tokens_(Lex(text)), maxNodes_(maxNodes), nesting_(text, kMaxNesting) {}

    // Stray ';' between statements are skipped; paramCount is the total of '?' across the whole
    // batch.
    Batch Run() {
        Batch batch;
        while (!Peek().Is(Kind::End)) {
            if (Accept(Kind::Semicolon)) continue;
            batch.statements.push_back(ParseStatement());
        }
        batch.paramCount = params_;
        return batch;
    }

  private:
    // ---- token access --------------------------------------------------------------------------

    const Token& Peek(std::size_t ahead = 0) const {
        // Lookahead past the end gives the closing token, so Peek(1) and Peek(2) need no bounds
        // check.
        std::size_t i = pos_ + ahead;
        return i < tokens_.size() ? tokens_[i] : tokens_.back();
    }
    const Token& Next() {
        const Token& t = tokens_[pos_];
        // At the closing token the cursor stays put, so reading on at the end keeps returning it
        // and fails there instead of running off the vector.
        if (!t.Is(Kind::End)) ++pos_;
        return t;
    }
    bool Accept(Keyword k) {
        if (!Peek().Is(k)) return false;
        ++pos_;
        return true;
    }
    bool Accept(Kind k) {
        if (!Peek().Is(k)) return false;
        ++pos_;
        return true;
    }
    // A non-reserved word such as ISOLATION or LEVEL.
    bool AcceptWord(std::string_view word) {
        // Only bare words match, compared without regard to case; a bracketed [level] does not.
        if (Peek().kind != Kind::Identifier || !automation::EqualsNoCase(Peek().text, word)) return false;
        ++pos_;
        return true;
    }

    [[noreturn]] void Fail(std::string_view problem, const Token& at) const {
        // The construct is the token's text as written, or "end of text" at the closing token.
        std::string construct = at.Is(Kind::End) ? std::string("end of text") : std::string(at.text);
        throw SyntaxError(problem, std::move(construct), at.offset, text_);
    }
    [[noreturn]] void FailNear(const Token& at) const { Fail("Incorrect syntax near", at); }
    // For errors whose construct is not one token: a span of the text or a rebuilt phrase such as
    // "BEGIN TRAN".
    [[noreturn]] void Unsupported(std::string_view what, std::size_t offset, std::string construct) const {
        throw SyntaxError(what, std::move(construct), offset, text_);
    }

    void Expect(Keyword k) {
        if (!Accept(k)) FailNear(Peek());
    }
    void Expect(Kind k) {
        if (!Accept(k)) FailNear(Peek());
    }
    void ExpectWord(std::string_view word) {
        if (!AcceptWord(word)) FailNear(Peek());
    }

    std::string ExpectName() {
        if (!Peek().IsName()) FailNear(Peek());
        return Next().Value();
    }

    // [server.][database.][schema.]name; an empty part (db..table) is allowed before the last.
    ObjectName ParseObjectName() {
        ObjectName name;
        name.offset = Peek().offset;
        // Example: "srv.db..t" reads as srv, db, an empty part and t; the table is t and the
        // schema the empty part.
        std::vector<std::string> parts{ExpectName()};
        while (Peek().Is(Kind::Dot)) {
            Next();
            // Each extra dot adds an empty part only while fewer than four parts exist; a fifth
            // part then fails below.
            while (Peek().Is(Kind::Dot) && parts.size() < 4) {
                Next();
                parts.emplace_back();
            }
            parts.push_back(ExpectName());
            if (parts.size() > 4) FailNear(Peek());
        }
        // Server and database parts are read and checked but not kept.
        name.table = parts.back();
        if (parts.size() >= 2) name.schema = parts[parts.size() - 2];
        return name;
    }

    // ---- statements ----------------------------------------------------------------------------

    StatementPtr ParseStatement() {
        const Token& first = Peek();
        // Each statement is one level, so nested IF and BEGIN blocks count toward kMaxNesting.
        auto level = nesting_.Enter(first.offset);
        Count(first.offset);
        auto statement = std::make_unique<Statement>();
        // The statement records where its parameters start: in "SELECT ?; UPDATE t SET a = ? WHERE
        // b = ?" the second statement has firstParam 1 and paramCount 2.
        statement->firstParam = params_;
        switch (first.keyword) {
            case Keyword::Select:
                statement->node = ParseSelectStatement();
                break;
            case Keyword::Insert:
                statement->node = ParseInsert();
                break;
            case Keyword::Update:
                statement->node = ParseUpdate();
                break;
            case Keyword::Delete:
                statement->node = ParseDelete();
                break;
            case Keyword::Alter:
                statement->node = ParseAlterTable();
                break;
            case Keyword::If:
                statement->node = ParseIf();
                break;
            case Keyword::Begin:
                statement->node = ParseBlock();
                break;
            case Keyword::Raiserror:
                statement->node = ParseRaiseError();
                break;
            case Keyword::Set:
                statement->node = ParseSet();
                break;
            // Known T-SQL statements outside the subset fail as "Unsupported statement" quoting
            // the keyword, not as a bare syntax error.
            case Keyword::Create:
            case Keyword::Drop:
            case Keyword::Exec:
            case Keyword::Execute:
            case Keyword::Declare:
            case Keyword::Print:
            case Keyword::While:
            case Keyword::Truncate:
            case Keyword::Grant:
            case Keyword::Revoke:
            case Keyword::Use:
            case Keyword::Return:
            case Keyword::Goto:
            case Keyword::Merge:
            case Keyword::Commit:
            case Keyword::Rollback:
            case Keyword::Save:
            case Keyword::Open:
            case Keyword::Close:
            case Keyword::Fetch:
            case Keyword::With:
                Fail("Unsupported statement", first);
            default:
                // A statement may open with '(' when the brackets start a query, as in "(SELECT 1)
                // UNION SELECT 2".
                if (first.Is(Kind::LeftParen) && StartsQuery()) {
                    statement->node = ParseSelectStatement();
                    break;
                }
                // Any other plain word is taken as an unsupported statement; other keywords and
                // symbols are a syntax error.
                if (first.kind == Kind::Identifier && first.keyword == Keyword::None)
                    Fail("Unsupported statement", first);
                FailNear(first);
        }
        statement->paramCount = params_ - statement->firstParam;
        return statement;
    }

    SelectStatement ParseSelectStatement() {
        SelectStatement s;
        // INTO is allowed in the query of a SELECT statement; ORDER BY is read only here, after
        // the whole UNION chain.
        s.query = ParseQueryExpression(/*allowInto=*/true);
        if (Accept(Keyword::Order)) {
            Expect(Keyword::By);
            do {
                OrderItem item;
                item.expr = ParseScalar();
                if (Accept(Keyword::Desc))
                    item.descending = true;
                else
                    Accept(Keyword::Asc);
                s.orderBy.push_back(std::move(item));
            } while (Accept(Kind::Comma));
        }
        if (Peek().Is(Keyword::Except) || Peek().Is(Keyword::Intersect) || Peek().Is(Keyword::For) ||
            Peek().Is(Keyword::Option))
            Fail("Unsupported clause", Peek());
        return s;
    }

    Insert ParseInsert() {
        Expect(Keyword::Insert);
        // INSERT TOP is refused; INTO after INSERT is optional.
        if (Peek().Is(Keyword::Top)) Fail("Unsupported clause", Peek());
        Accept(Keyword::Into);
        Insert insert;
        insert.table = ParseObjectName();
        // A '(' after the table opens a column list unless it starts a query, as in "INSERT t
        // (SELECT ...)".
        if (Peek().Is(Kind::LeftParen) && !StartsQuery()) {
            Next();
            do insert.columns.push_back(ExpectName());
            while (Accept(Kind::Comma));
            Expect(Kind::RightParen);
        }
        if (Accept(Keyword::Values)) {
            do {
                std::size_t start = Peek().offset;
                Expect(Kind::LeftParen);
                std::vector<ExprPtr> row;
                do row.push_back(ParseScalar());
                while (Accept(Kind::Comma));
                // One past the ')', so the construct quoted below runs from the row's '(' to its
                // ')'.
                std::size_t end = Peek().offset + 1;
                Expect(Kind::RightParen);
                // Row width is checked only against an explicit column list; with none, rows are
                // kept as written.
                if (!insert.columns.empty() && row.size() != insert.columns.size())
                    Unsupported("There are fewer or more values than columns in the INSERT statement, in",
                                start, std::string(text_.substr(start, end - start)));
                insert.rows.push_back(std::move(row));
            } while (Accept(Kind::Comma));
        } else if (Peek().Is(Keyword::Select) || (Peek().Is(Kind::LeftParen) && StartsQuery())) {
            // The query of an INSERT may not take INTO.
            insert.query = ParseQueryExpression(false);
        } else if (Peek().Is(Keyword::Default) || Peek().Is(Keyword::Exec) || Peek().Is(Keyword::Execute)) {
            Fail("Unsupported clause", Peek());
        } else {
            FailNear(Peek());
        }
        return insert;
    }

    Update ParseUpdate() {
        Expect(Keyword::Update);
        if (Peek().Is(Keyword::Top)) Fail("Unsupported clause", Peek());
        Update update;
        update.target = ParseObjectName();
        Expect(Keyword::Set);
        do {
            Assignment a;
            a.offset = Peek().offset;
            // Assigning to a @variable is refused; only columns, optionally qualified as
            // "alias.column", are set.
            if (Peek().Is(Kind::Variable)) Fail("Unsupported variable", Peek());
            a.column = ExpectName();
            if (Accept(Kind::Dot)) {
                a.qualifier = std::move(a.column);
                a.column = ExpectName();
            }
            // "+=" lexes as Plus then Equal, so one of these operators before the '=' marks a
            // compound assignment.
            if (!Peek().Is(Kind::Equal)) {
                if (Peek().Is(Kind::Plus) || Peek().Is(Kind::Minus) || Peek().Is(Kind::Star) ||
                    Peek().Is(Kind::Slash))
                    Fail("Unsupported compound assignment", Peek());
                FailNear(Peek());
            }
            Next();
            a.value = ParseScalar();
            update.assignments.push_back(std::move(a));
        } while (Accept(Kind::Comma));
        // UPDATE ... FROM takes the full source list with joins; WHERE must be a condition.
        if (Accept(Keyword::From)) update.from = ParseSources();
        if (Accept(Keyword::Where)) update.where = ParseCondition();
        return update;
    }

    Delete ParseDelete() {
        Expect(Keyword::Delete);
        if (Peek().Is(Keyword::Top)) Fail("Unsupported clause", Peek());
        // "DELETE t" and "DELETE FROM t" both name the target; a second FROM opens a source list.
        Accept(Keyword::From);
        Delete del;
        del.target = ParseObjectName();
        if (Accept(Keyword::From)) del.from = ParseSources();
        if (Accept(Keyword::Where)) del.where = ParseCondition();
        return del;
    }

    // type [(n[,m]) | (max)] as one declaration text for SqlType::Parse.
    SqlType ParseType() {
        const Token& start = Peek();
        if (start.kind != Kind::Identifier && start.kind != Kind::QuotedIdentifier) FailNear(start);
        std::string declaration = Next().Value();
        // "double precision" is the one two-word type name read here.
        if (automation::EqualsNoCase(declaration, "double") && AcceptWord("precision"))
            declaration += " precision";
        if (Accept(Kind::LeftParen)) {
            declaration += '(';
            do {
                // Each argument is an integer or MAX: "decimal (10, 2)" becomes "decimal(10,2)",
                // and "varchar(MAX)" keeps its spelling.
                const Token& arg = Next();
                if (!arg.Is(Kind::Integer) &&
                    !(arg.kind == Kind::Identifier && automation::EqualsNoCase(arg.text, "max")))
                    FailNear(arg);
                // A ',' goes before every argument but the first, which follows the '('.
                if (declaration.back() != '(') declaration += ',';
                declaration += arg.text;
            } while (Accept(Kind::Comma));
            Expect(Kind::RightParen);
            declaration += ')';
        }
        std::optional<SqlType> type = SqlType::Parse(declaration);
        // The error quotes the rebuilt declaration, not the text as written.
        if (!type) Unsupported("Unsupported data type", start.offset, declaration);
        return *type;
    }

    ColumnDefinition ParseColumnDefinition() {
        ColumnDefinition column;
        column.name = ExpectName();
        column.type = ParseType();
        // NULL and NOT NULL may repeat in any order; the last one read sets notNull.
        for (;;) {
            if (Accept(Keyword::Null)) {
                column.notNull = false;
            } else if (Peek().Is(Keyword::Not) && Peek(1).Is(Keyword::Null)) {
                // NOT and NULL are checked together, so a NOT without NULL ends the definition
                // instead.
                pos_ += 2;
                column.notNull = true;
            } else if (Peek().Is(Keyword::Identity) || Peek().Is(Keyword::Default) ||
                       Peek().Is(Keyword::Primary) || Peek().Is(Keyword::Unique) ||
                       Peek().Is(Keyword::Constraint) || Peek().Is(Keyword::References) ||
                       Peek().Is(Keyword::Check) || Peek().Is(Keyword::Collate)) {
                // Column properties the subset does not keep are refused by name.
                Fail("Unsupported column property", Peek());
            } else {
                return column;
            }
        }
    }

    AlterTable ParseAlterTable() {
        Expect(Keyword::Alter);
        // Only ALTER TABLE is supported; anything else after ALTER is quoted as the unsupported
        // statement.
        if (!Peek().Is(Keyword::Table)) Fail("Unsupported statement", Peek());
        Next();
        AlterTable alter;
        alter.table = ParseObjectName();
        if (Accept(Keyword::Add)) {
            // ADD takes only column definitions; a constraint after ADD is refused.
            if (Peek().Is(Keyword::Constraint) || Peek().Is(Keyword::Primary) ||
                Peek().Is(Keyword::Foreign) || Peek().Is(Keyword::Unique) || Peek().Is(Keyword::Check) ||
                Peek().Is(Keyword::Default))
                Fail("Unsupported ALTER TABLE action", Peek());
            alter.action = AlterTable::Action::AddColumns;
            do alter.columns.push_back(ParseColumnDefinition());
            while (Accept(Kind::Comma));
        } else if (Accept(Keyword::Alter)) {
            // ALTER COLUMN changes exactly one column; DROP needs COLUMN and then takes one or
            // more names.
            Expect(Keyword::Column);
            alter.action = AlterTable::Action::AlterColumn;
            alter.columns.push_back(ParseColumnDefinition());
        } else if (Accept(Keyword::Drop)) {
            if (!Peek().Is(Keyword::Column)) Fail("Unsupported ALTER TABLE action", Peek());
            Next();
            alter.action = AlterTable::Action::DropColumns;
            do alter.dropped.push_back(ExpectName());
            while (Accept(Kind::Comma));
        } else {
            Fail("Unsupported ALTER TABLE action", Peek());
        }
        return alter;
    }

    If ParseIf() {
        Expect(Keyword::If);
        If node;
        node.condition = ParseCondition();
        // An IF needs a statement after its condition, and after its ELSE; without one, the error
        // points at the ELSE or the end.
        if (Peek().Is(Kind::End) || Peek().Is(Keyword::Else)) FailNear(Peek());
        // Each branch goes through ParseStatement and so takes a nesting level, which makes IF
        // chains nest.
        node.then = ParseStatement();
        if (Accept(Keyword::Else)) {
            if (Peek().Is(Kind::End)) FailNear(Peek());
            node.otherwise = ParseStatement();
        }
        return node;
    }

    Block ParseBlock() {
        const Token& begin = Next();
        // BEGIN TRAN, BEGIN TRANSACTION, BEGIN TRY and BEGIN DISTRIBUTED are refused, quoting
        // BEGIN and the next word.
        if (Peek().Is(Keyword::Tran) || Peek().Is(Keyword::Transaction) ||
            (Peek().kind == Kind::Identifier && (automation::EqualsNoCase(Peek().text, "try") ||
                                                 automation::EqualsNoCase(Peek().text, "distributed"))))
            Unsupported("Unsupported statement", begin.offset, "BEGIN " + std::string(Peek().text));
        Block block;
        for (;;) {
            if (Accept(Kind::Semicolon)) continue;
            if (Accept(Keyword::End)) break;
            // An unclosed block quotes its BEGIN, not the end of the text.
            if (Peek().Is(Kind::End)) Fail("Missing END of the block that begins with", begin);
            block.statements.push_back(ParseStatement());
        }
        return block;
    }

    int ExpectSmallInteger() {
        // A leading '-' is read with the number, so RAISERROR('x', -1, -1) parses; a value too
        // large for an int fails from_chars and so fails as syntax.
        bool negative = Accept(Kind::Minus);
        const Token& t = Peek();
        int value = 0;
        if (!t.Is(Kind::Integer) ||
            std::from_chars(t.text.data(), t.text.data() + t.text.size(), value).ec != std::errc{})
            FailNear(t);
        Next();
        return negative ? -value : value;
    }

    RaiseError ParseRaiseError() {
        Expect(Keyword::Raiserror);
        Expect(Kind::LeftParen);
        const Token& message = Peek();
        // Only a string literal message; a message number or variable is refused.
        if (!message.Is(Kind::String) && !message.Is(Kind::UnicodeString))
            Fail("Unsupported RAISERROR message (only a text is supported)", message);
        RaiseError r;
        r.message = Next().Value();
        Expect(Kind::Comma);
        r.severity = ExpectSmallInteger();
        Expect(Kind::Comma);
        r.state = ExpectSmallInteger();
        // An argument after state is refused, quoting the token after the ','.
        if (Peek().Is(Kind::Comma)) Fail("Unsupported RAISERROR argument", Peek(1));
        Expect(Kind::RightParen);
        if (Peek().Is(Keyword::With)) Fail("Unsupported RAISERROR option", Peek());
        return r;
    }

    SetIsolation ParseSet() {
        const Token& set = Next();
        // Only SET TRANSACTION ISOLATION LEVEL READ COMMITTED or READ UNCOMMITTED; any other SET
        // quotes "SET" and the next word.
        if (!Accept(Keyword::Transaction))
            Unsupported("Unsupported statement", set.offset, "SET " + std::string(Peek().text));
        ExpectWord("isolation");
        ExpectWord("level");
        // Kept so that an unknown level is reported at READ.
        const Token& level = Peek();
        ExpectWord("read");
        SetIsolation s;
        if (AcceptWord("uncommitted"))
            s.readUncommitted = true;
        else if (!AcceptWord("committed"))
            Unsupported("Unsupported isolation level", level.offset, "READ " + std::string(Peek().text));
        return s;
    }

    // ---- queries -------------------------------------------------------------------------------

    // At a "(": true when parentheses open a query ("(SELECT", "((SELECT" ...). The end of a run
    // of "(" is kept, so that every "(" of a long run does not scan the rest of it again.
    bool StartsQuery() {
        // Rescans only when pos_ lies outside the run last seen: at "(((SELECT" from token 0 the
        // run ends at token 3, and later calls at tokens 1 and 2 reuse it.
        if (pos_ < runStart_ || pos_ >= runEnd_) {
            runStart_ = runEnd_ = pos_;
            while (runEnd_ < tokens_.size() && tokens_[runEnd_].Is(Kind::LeftParen)) ++runEnd_;
        }
        // True only at a '(' whose run is followed by SELECT; a '(' before a value, or a run
        // reaching the end of the tokens, is false.
        return runEnd_ > pos_ && runEnd_ < tokens_.size() && tokens_[runEnd_].Is(Keyword::Select);
    }

    QueryPtr ParseQueryExpression(bool allowInto) {
        // One level for the whole expression, held until it returns, with one more per UNION
        // below.
        auto level = nesting_.Enter(Peek().offset);
        QueryPtr left = ParseQueryTerm(allowInto);
        while (Peek().Is(Keyword::Union)) {
            level.Deeper(Peek().offset);  // the writers go down the left members one by one
            // The Union node counts itself here; the right term counts its own Query node in
            // ParseQueryTerm.
            Count(Peek().offset);
            auto u = std::make_unique<Query>();
            Next();
            Union node;
            // The chain is left-deep: "a UNION b UNION ALL c" is (a UNION b) UNION ALL c.
            node.all = Accept(Keyword::All);
            node.left = std::move(left);
            // Only the first term of a statement's query may take INTO.
            node.right = ParseQueryTerm(false);
            u->node = std::move(node);
            left = std::move(u);
        }
        return left;
    }

    QueryPtr ParseQueryTerm(bool allowInto) {
        // A bracketed query goes back through ParseQueryExpression, taking a level; the brackets
        // make no node.
        if (Accept(Kind::LeftParen)) {
            QueryPtr inner = ParseQueryExpression(allowInto);
            Expect(Kind::RightParen);
            return inner;
        }
        Count(Peek().offset);
        auto q = std::make_unique<Query>();
        Expect(Keyword::Select);
        q->node = ParseSelect(allowInto);
        return q;
    }

    Select ParseSelect(bool allowInto) {
        Select s;
        // DISTINCT sets the flag; ALL is accepted and changes nothing.
        if (Accept(Keyword::Distinct))
            s.distinct = true;
        else
            Accept(Keyword::All);
        if (Accept(Keyword::Top)) {
            // TOP n and TOP (n) are both read; n must be an integer literal that fits a long long.
            bool paren = Accept(Kind::LeftParen);
            const Token& n = Peek();
            long long value = 0;
            if (!n.Is(Kind::Integer) ||
                std::from_chars(n.text.data(), n.text.data() + n.text.size(), value).ec != std::errc{})
                Fail("Unsupported TOP expression", n);
            Next();
            if (paren) Expect(Kind::RightParen);
            // PERCENT and WITH TIES after the number are refused.
            if (AcceptWord("percent") || Peek().Is(Keyword::With)) Fail("Unsupported TOP option", Peek());
            s.top = value;
        }
        do s.items.push_back(ParseSelectItem());
        while (Accept(Kind::Comma));
        // INTO is refused by name wherever allowInto is false.
        if (Peek().Is(Keyword::Into)) {
            if (!allowInto) Fail("Unsupported INTO here", Peek());
            Next();
            s.into = ParseObjectName();
        }
        // Clauses are read in fixed order: FROM, WHERE, GROUP BY, HAVING; one out of that order is
        // left unread and the caller fails on it.
        if (Accept(Keyword::From)) s.from = ParseSources();
        if (Accept(Keyword::Where)) s.where = ParseCondition();
        if (Accept(Keyword::Group)) {
            Expect(Keyword::By);
            do s.groupBy.push_back(ParseScalar());
            while (Accept(Kind::Comma));
        }
        if (Accept(Keyword::Having)) s.having = ParseCondition();
        return s;
    }

    SelectItem ParseSelectItem() {
        SelectItem item;
        if (Accept(Kind::Star)) {
            item.star = true;
            return item;
        }
        // alias.* (or schema.table.*)
        if (Peek().IsName() && Peek(1).Is(Kind::Dot)) {
            std::size_t i = 0;
            while (Peek(i).IsName() && Peek(i + 1).Is(Kind::Dot)) i += 2;
            // With no '*' after the dots nothing is consumed, and the item is read below as an
            // expression such as "t.col".
            if (Peek(i).Is(Kind::Star)) {
                item.star = true;
                item.starQualifier = Peek(i - 2).Value();
                pos_ += i + 1;
                return item;
            }
        }
        // alias = expression
        if ((Peek().IsName() || Peek().Is(Kind::String)) && Peek(1).Is(Kind::Equal)) {
            item.alias = Next().Value();
            Next();
            item.expr = ParseScalar();
            return item;
        }
        if (Peek().Is(Kind::Variable)) Fail("Unsupported variable", Peek());
        item.expr = ParseScalar();
        // "expr AS alias" and "expr alias" both set the alias; after AS a name or string is
        // required.
        if (Accept(Keyword::As)) {
            if (!Peek().IsName() && !Peek().Is(Kind::String)) FailNear(Peek());
            item.alias = Next().Value();
        } else if (Peek().IsName() || Peek().Is(Kind::String)) {
            item.alias = Next().Value();
        }
        return item;
    }

    std::vector<SourcePtr> ParseSources() {
        std::vector<SourcePtr> sources;
        do sources.push_back(ParseJoinedSource());
        while (Accept(Kind::Comma));
        return sources;
    }

    SourcePtr ParseJoinedSource() {
        // One level for the source, with one more per JOIN below, as for UNION.
        auto level = nesting_.Enter(Peek().offset);
        SourcePtr left = ParsePrimarySource();
        for (;;) {
            Join::Kind kind;
            if (Accept(Keyword::Join)) {
                kind = Join::Kind::Inner;
            } else if (Accept(Keyword::Inner)) {
                Expect(Keyword::Join);
                kind = Join::Kind::Inner;
            } else if (Peek().Is(Keyword::Left) || Peek().Is(Keyword::Right) || Peek().Is(Keyword::Full)) {
                // LEFT, RIGHT and FULL each take an optional OUTER before JOIN.
                kind = Peek().Is(Keyword::Left)    ? Join::Kind::Left
                       : Peek().Is(Keyword::Right) ? Join::Kind::Right
                                                   : Join::Kind::Full;
                Next();
                Accept(Keyword::Outer);
                Expect(Keyword::Join);
            } else if (Peek().Is(Keyword::Cross)) {
                Next();
                // CROSS must be followed by JOIN; CROSS APPLY is refused.
                if (!Accept(Keyword::Join)) Fail("Unsupported join", Peek());
                kind = Join::Kind::Cross;
            } else {
                return left;
            }
            level.Deeper(Peek().offset);  // the writers go down the left members one by one
            Count(Peek().offset);
            auto joined = std::make_unique<TableSource>();
            Join j;
            j.kind = kind;
            j.left = std::move(left);
            j.right = ParsePrimarySource();
            // Every join but CROSS JOIN needs ON and a condition.
            if (kind != Join::Kind::Cross) {
                Expect(Keyword::On);
                j.on = ParseCondition();
            }
            joined->node = std::move(j);
            left = std::move(joined);
        }
    }

    std::string ParseOptionalAlias() {
        // After AS a name is required; a bare name right after the source is also taken as its
        // alias; otherwise the alias is empty.
        if (Accept(Keyword::As)) return ExpectName();
        if (Peek().IsName()) return Next().Value();
        return {};
    }

    SourcePtr ParsePrimarySource() {
        Count(Peek().offset);
        auto source = std::make_unique<TableSource>();
        if (Peek().Is(Kind::LeftParen)) {
            // "(SELECT ...) alias" is a derived table; any other '(' brackets a joined source such
            // as "(a JOIN b ON ...)", returned as it is.
            if (StartsQuery()) {
                Next();
                DerivedTable d;
                d.query = ParseQueryExpression(false);
                Expect(Kind::RightParen);
                d.alias = ParseOptionalAlias();
                source->node = std::move(d);
                return source;
            }
            Next();
            SourcePtr inner = ParseJoinedSource();
            Expect(Kind::RightParen);
            return inner;
        }
        TableRef t;
        t.name = ParseObjectName();
        t.alias = ParseOptionalAlias();
        // WITH followed by '(' after a table is a hint and refused; a WITH without '(' is left for
        // the caller.
        if (Peek().Is(Keyword::With) && Peek(1).Is(Kind::LeftParen)) Fail("Unsupported table hint", Peek());
        source->node = std::move(t);
        return source;
    }

    // ---- expressions ---------------------------------------------------------------------------

    // One node more in the tree, at `offset`.
    void Count(std::size_t offset) {
        // With maxNodes_ 0 the counter does not even advance; with 100, the 101st node throws,
        // pointing at its own offset.
        if (maxNodes_ != 0 && ++nodes_ > maxNodes_)
            throw LimitError(LimitError::Limit::Nodes, maxNodes_, offset, text_);
    }

    // Every expression node is built here, so each one counts toward the node limit.
    ExprPtr Make(std::size_t offset, auto node) {
        Count(offset);
        auto e = std::make_unique<Expr>();
        e->offset = offset;
        e->node = std::move(node);
        return e;
    }

    void RequireCondition(const Expr& e) const {
        // IsCondition decides whether an expression is boolean; the error quotes the token at the
        // expression's offset.
        if (!IsCondition(e))
            throw SyntaxError(
                "An expression of non-boolean type specified where a condition is expected, near",
                std::string(TokenAt(e.offset)), e.offset, text_);
    }
    void RequireScalar(const Expr& e) const {
        if (IsCondition(e))
            throw SyntaxError("A condition used where a value is expected, near",
                              std::string(TokenAt(e.offset)), e.offset, text_);
    }
    // A linear scan for the token that starts at `offset`; expression offsets come from tokens,
    // and an unmatched offset gives an empty view.
    std::string_view TokenAt(std::size_t offset) const {
        for (const Token& t : tokens_)
            if (t.offset == offset) return t.Is(Kind::End) ? std::string_view("end of text") : t.text;
        return {};
    }

    // Conditions and values share one grammar from ParseOr; only the check after it differs.
    ExprPtr ParseCondition() {
        ExprPtr e = ParseOr();
        RequireCondition(*e);
        return e;
    }
    ExprPtr ParseScalar() {
        ExprPtr e = ParseOr();
        RequireScalar(*e);
        return e;
    }

    ExprPtr ParseOr() {
        // Each ParseOr is one level; a bracketed expression re-enters here through ParsePrimary,
        // so every '(' costs one.
        auto level = nesting_.Enter(Peek().offset);
        ExprPtr left = ParseAnd();
        while (Peek().Is(Keyword::Or)) {
            // A binary node takes the offset of its left operand, so errors on "a OR b" point at
            // a.
            std::size_t offset = left->offset;
            Next();
            ExprPtr right = ParseAnd();
            // Both operands must be conditions: "a OR b = 1" fails quoting a.
            RequireCondition(*left);
            RequireCondition(*right);
            // The chain is built left-deep in a loop, so a long OR chain adds no nesting.
            left = Make(offset, Binary{Binary::Op::Or, std::move(left), std::move(right)});
        }
        return left;
    }

    ExprPtr ParseAnd() {
        ExprPtr left = ParseNot();
        while (Peek().Is(Keyword::And)) {
            std::size_t offset = left->offset;
            Next();
            ExprPtr right = ParseNot();
            RequireCondition(*left);
            RequireCondition(*right);
            left = Make(offset, Binary{Binary::Op::And, std::move(left), std::move(right)});
        }
        return left;
    }

    // A run of NOT is read in a loop; every NOT after the first counts a level of nesting.
    ExprPtr ParseNot() {
        // The offset of each NOT, so every Unary node points at its own NOT.
        std::vector<std::size_t> nots;
        // The first NOT rides on the enclosing ParseOr level; Deeper adds one for each NOT after
        // it, all ended when this Level goes out of scope.
        auto level = nesting_.Hold();
        while (Peek().Is(Keyword::Not)) {
            if (!nots.empty()) level.Deeper(Peek().offset);
            nots.push_back(Next().offset);
        }
        ExprPtr e = ParsePredicate();
        // Applied from the last NOT outward: "NOT NOT a" is Not(Not(a)), and each operand must be
        // a condition.
        for (auto offset = nots.rbegin(); offset != nots.rend(); ++offset) {
            RequireCondition(*e);
            e = Make(*offset, Unary{Unary::Op::Not, std::move(e)});
        }
        return e;
    }

    QueryPtr ParseParenthesizedQuery() {
        Expect(Kind::LeftParen);
        QueryPtr q = ParseQueryExpression(false);
        Expect(Kind::RightParen);
        return q;
    }

    ExprPtr ParsePredicate() {
        if (Peek().Is(Keyword::Exists)) {
            std::size_t offset = Next().offset;
            // EXISTS needs a bracketed query right after it.
            if (!Peek().Is(Kind::LeftParen) || !StartsQuery()) FailNear(Peek());
            return Make(offset, Exists{ParseParenthesizedQuery()});
        }
        ExprPtr left = ParseAdditive();
        std::size_t offset = left->offset;
        // At most one comparison, IS, LIKE, IN or BETWEEN follows an additive expression; its
        // right side is again additive, so none of them chains.
        const Token& op = Peek();
        std::optional<Binary::Op> comparison;
        switch (op.kind) {
            case Kind::Equal:
                comparison = Binary::Op::Equal;
                break;
            case Kind::NotEqual:
                comparison = Binary::Op::NotEqual;
                break;
            case Kind::Less:
                comparison = Binary::Op::Less;
                break;
            case Kind::Greater:
                comparison = Binary::Op::Greater;
                break;
            case Kind::LessEqual:
            // "!>" is read as <= and "!<" as >=.
            case Kind::NotGreater:
                comparison = Binary::Op::LessEqual;
                break;
            case Kind::GreaterEqual:
            case Kind::NotLess:
                comparison = Binary::Op::GreaterEqual;
                break;
            default:
                break;
        }
        if (comparison) {
            Next();
            RequireScalar(*left);
            // ALL, ANY or SOME after a comparison makes a quantified comparison, which is refused;
            // ANY and SOME are plain words here.
            if (Peek().Is(Keyword::All) ||
                (Peek().kind == Kind::Identifier && (automation::EqualsNoCase(Peek().text, "any") ||
                                                     automation::EqualsNoCase(Peek().text, "some"))))
                Fail("Unsupported quantified comparison", Peek());
            ExprPtr right = ParseAdditive();
            RequireScalar(*right);
            return Make(offset, Binary{*comparison, std::move(left), std::move(right)});
        }
        if (Accept(Keyword::Is)) {
            RequireScalar(*left);
            bool negated = Accept(Keyword::Not);
            Expect(Keyword::Null);
            return Make(offset, IsNull{std::move(left), negated});
        }
        bool negated = false;
        // NOT belongs to the predicate only before LIKE, IN or BETWEEN, checked one token past it;
        // any other NOT is left for the caller.
        if (Peek().Is(Keyword::Not) &&
            (Peek(1).Is(Keyword::Like) || Peek(1).Is(Keyword::In) || Peek(1).Is(Keyword::Between))) {
            Next();
            negated = true;
        }
        if (Accept(Keyword::Like)) {
            RequireScalar(*left);
            Like like;
            like.operand = std::move(left);
            // Pattern and escape are additive expressions, so in "a LIKE b AND c" the pattern ends
            // at AND.
            like.pattern = ParseAdditive();
            RequireScalar(*like.pattern);
            if (Accept(Keyword::Escape)) {
                like.escape = ParseAdditive();
                RequireScalar(*like.escape);
            }
            like.negated = negated;
            return Make(offset, std::move(like));
        }
        if (Peek().Is(Keyword::In)) {
            Next();
            RequireScalar(*left);
            if (!Peek().Is(Kind::LeftParen)) FailNear(Peek());
            // "x IN (SELECT ...)" is an InQuery; any other bracket holds a list of one or more
            // values.
            if (StartsQuery())
                return Make(offset, InQuery{std::move(left), ParseParenthesizedQuery(), negated});
            Next();
            InList in;
            in.operand = std::move(left);
            in.negated = negated;
            do in.items.push_back(ParseScalar());
            while (Accept(Kind::Comma));
            Expect(Kind::RightParen);
            return Make(offset, std::move(in));
        }
        if (Accept(Keyword::Between)) {
            RequireScalar(*left);
            Between b;
            b.operand = std::move(left);
            // The bounds are additive, so the AND between them is the BETWEEN's own: "x BETWEEN 1
            // AND 2 AND y = 3" reads as (x BETWEEN 1 AND 2) AND y = 3.
            b.low = ParseAdditive();
            Expect(Keyword::And);
            b.high = ParseAdditive();
            RequireScalar(*b.low);
            RequireScalar(*b.high);
            b.negated = negated;
            return Make(offset, std::move(b));
        }
        if (negated) FailNear(Peek());
        return left;
    }

    // '+', '-', '&', '|' and '^' share one precedence, below '*', '/' and '%', and group to the
    // left: "a - b + c" is (a - b) + c.
    ExprPtr ParseAdditive() {
        ExprPtr left = ParseMultiplicative();
        for (;;) {
            Binary::Op op;
            switch (Peek().kind) {
                case Kind::Plus:
                    op = Binary::Op::Add;
                    break;
                case Kind::Minus:
                    op = Binary::Op::Subtract;
                    break;
                case Kind::Ampersand:
                    op = Binary::Op::BitAnd;
                    break;
                case Kind::Pipe:
                    op = Binary::Op::BitOr;
                    break;
                case Kind::Caret:
                    op = Binary::Op::BitXor;
                    break;
                default:
                    return left;
            }
            Next();
            ExprPtr right = ParseMultiplicative();
            // Both operands must be values; a bracketed condition such as "(a = 1) + 1" fails
            // here.
            RequireScalar(*left);
            RequireScalar(*right);
            std::size_t offset = left->offset;
            left = Make(offset, Binary{op, std::move(left), std::move(right)});
        }
    }

    ExprPtr ParseMultiplicative() {
        ExprPtr left = ParseUnary();
        for (;;) {
            Binary::Op op;
            switch (Peek().kind) {
                case Kind::Star:
                    op = Binary::Op::Multiply;
                    break;
                case Kind::Slash:
                    op = Binary::Op::Divide;
                    break;
                case Kind::Percent:
                    op = Binary::Op::Modulo;
                    break;
                default:
                    return left;
            }
            Next();
            ExprPtr right = ParseUnary();
            RequireScalar(*left);
            RequireScalar(*right);
            std::size_t offset = left->offset;
            left = Make(offset, Binary{op, std::move(left), std::move(right)});
        }
    }

    static std::optional<Unary::Op> PrefixOperator(const Token& t) {
        switch (t.kind) {
            case Kind::Minus:
                return Unary::Op::Negate;
            case Kind::Plus:
                return Unary::Op::Plus;
            case Kind::Tilde:
                return Unary::Op::BitNot;
            default:
                return std::nullopt;
        }
    }

    // A run of prefix operators is read in a loop; every operator after the first counts a level
    // of nesting.
    ExprPtr ParseUnary() {
        // Each operator with its token offset, so each Unary node points at its own operator.
        std::vector<std::pair<Unary::Op, std::size_t>> prefixes;
        // As with NOT, the first prefix rides on the enclosing level and each later one adds a
        // level, so "- - - x" adds two.
        auto level = nesting_.Hold();
        while (auto op = PrefixOperator(Peek())) {
            if (!prefixes.empty()) level.Deeper(Peek().offset);
            prefixes.emplace_back(*op, Next().offset);
        }
        ExprPtr e = ParsePrimary();
        // Applied from the last operator outward: "-~x" is Negate(BitNot(x)).
        for (auto p = prefixes.rbegin(); p != prefixes.rend(); ++p) {
            RequireScalar(*e);
            e = Make(p->second, Unary{p->first, std::move(e)});
        }
        return e;
    }

    ExprPtr ParseLiteral(Literal::Kind kind) {
        const Token& t = Next();
        // Strings take the token's Value(); numbers and binary literals keep their text as
        // written, such as "0x1F" or "1.50".
        std::string text = kind == Literal::Kind::String || kind == Literal::Kind::UnicodeString
                               ? t.Value()
                               : std::string(t.text);
        return Make(t.offset, Literal{kind, std::move(text)});
    }

    ExprPtr ParsePrimary() {
        const Token& t = Peek();
        switch (t.kind) {
            case Kind::Integer:
                return ParseLiteral(Literal::Kind::Integer);
            case Kind::Decimal:
                return ParseLiteral(Literal::Kind::Decimal);
            case Kind::Float:
                return ParseLiteral(Literal::Kind::Float);
            case Kind::String:
                return ParseLiteral(Literal::Kind::String);
            case Kind::UnicodeString:
                return ParseLiteral(Literal::Kind::UnicodeString);
            case Kind::Binary:
                return ParseLiteral(Literal::Kind::Binary);
            case Kind::Parameter:
                Next();
                // Each '?' gets the next number in the order read, counted across the whole batch.
                return Make(t.offset, Parameter{params_++});
            case Kind::SystemVariable:
                // Only @@IDENTITY, in any case, is supported; other system variables are refused
                // by name.
                if (!automation::EqualsNoCase(t.text, "@@identity")) Fail("Unsupported system variable", t);
                Next();
                return Make(t.offset, Identity{});
            case Kind::Variable:
                Fail("Unsupported variable", t);
            case Kind::LeftParen: {
                // A bracketed query is a scalar subquery; any other '(' holds an expression read
                // from ParseOr, which may be a condition such as "(a = 1)", and makes no node of
                // its own.
                if (StartsQuery()) return Make(t.offset, ScalarQuery{ParseParenthesizedQuery()});
                Next();
                ExprPtr inner = ParseOr();
                Expect(Kind::RightParen);
                return inner;
            }
            // A [bracketed] or "quoted" name is a column reference even when it spells a keyword.
            case Kind::QuotedIdentifier:
                return ParseColumnRef();
            case Kind::Identifier:
                break;
            default:
                FailNear(t);
        }
        switch (t.keyword) {
            case Keyword::Null:
                Next();
                return Make(t.offset, Literal{Literal::Kind::Null, {}});
            case Keyword::Case:
                return ParseCase();
            case Keyword::Cast:
                return ParseCast();
            case Keyword::Convert:
                return ParseConvert();
            case Keyword::None:
            // LEFT and RIGHT are keywords but go to ParseFunction before '('; as they are not in
            // kFunctions, they fail there as unsupported functions.
            case Keyword::Left:
            case Keyword::Right:
                if (Peek(1).Is(Kind::LeftParen)) return ParseFunction();
                // A plain word not followed by '(' is a column; any other keyword here is a syntax
                // error.
                if (t.keyword == Keyword::None) return ParseColumnRef();
                [[fallthrough]];
            default:
                FailNear(t);
        }
    }

    ExprPtr ParseColumnRef() {
        std::size_t offset = Peek().offset;
        // Up to four dotted parts: "s.t.c" gives name c and qualifier t, and s is read but not
        // kept.
        std::vector<std::string> parts{ExpectName()};
        while (Peek().Is(Kind::Dot)) {
            Next();
            parts.push_back(ExpectName());
            if (parts.size() > 4) FailNear(Peek());
        }
        ColumnRef ref;
        ref.name = parts.back();
        if (parts.size() >= 2) ref.qualifier = parts[parts.size() - 2];
        return Make(offset, std::move(ref));
    }

    ExprPtr ParseFunction() {
        const Token& nameToken = Next();
        // Upper-cased so "count" and "Count" match the table and the aggregate names.
        std::string name = automation::UpperAscii(nameToken.text);
        const FunctionArity* known = nullptr;
        for (const FunctionArity& f : kFunctions)
            if (f.name == name) known = &f;
        if (!known) Fail("Unsupported function", nameToken);
        Expect(Kind::LeftParen);
        Function f;
        f.name = name;
        if (IsAggregate(name)) {
            // DISTINCT or ALL may open an aggregate's arguments; only COUNT without DISTINCT may
            // then take '*'.
            if (Accept(Keyword::Distinct))
                f.distinct = true;
            else
                Accept(Keyword::All);
            if (name == "COUNT" && !f.distinct && Accept(Kind::Star)) f.star = true;
        }
        // Empty brackets give no arguments, which every entry of kFunctions rejects, since each
        // takes at least one.
        if (!f.star && !Peek().Is(Kind::RightParen)) {
            do f.args.push_back(ParseScalar());
            while (Accept(Kind::Comma));
        }
        Expect(Kind::RightParen);
        // COUNT(*) counts as one argument; CHARINDEX with 4 arguments fails its range of 2 to 3.
        int count = f.star ? 1 : static_cast<int>(f.args.size());
        if (count < known->minArgs || count > known->maxArgs)
            Fail("Wrong number of arguments for function", nameToken);
        // OVER after any function makes a window function, which is refused.
        if (Peek().Is(Keyword::Over)) Fail("Unsupported window function", Peek());
        return Make(nameToken.offset, std::move(f));
    }

    // CAST(x AS type) and CONVERT(type, x) build the same Convert node.
    ExprPtr ParseCast() {
        std::size_t offset = Next().offset;
        Expect(Kind::LeftParen);
        Convert c;
        c.operand = ParseScalar();
        Expect(Keyword::As);
        c.type = ParseType();
        Expect(Kind::RightParen);
        return Make(offset, std::move(c));
    }

    ExprPtr ParseConvert() {
        std::size_t offset = Next().offset;
        Expect(Kind::LeftParen);
        Convert c;
        c.type = ParseType();
        Expect(Kind::Comma);
        c.operand = ParseScalar();
        // A third CONVERT argument, a style, is refused, quoting the token after the ','.
        if (Peek().Is(Kind::Comma)) Fail("Unsupported CONVERT style", Peek(1));
        Expect(Kind::RightParen);
        return Make(offset, std::move(c));
    }

    ExprPtr ParseCase() {
        std::size_t offset = Next().offset;
        Case c;
        // With an operand this is a simple CASE whose WHEN values are compared to it; without one,
        // each WHEN is a condition.
        if (!Peek().Is(Keyword::When)) c.operand = ParseScalar();
        // At least one WHEN is required.
        if (!Peek().Is(Keyword::When)) FailNear(Peek());
        while (Accept(Keyword::When)) {
            ExprPtr when = c.operand ? ParseScalar() : ParseCondition();
            Expect(Keyword::Then);
            c.whens.emplace_back(std::move(when), ParseScalar());
        }
        if (Accept(Keyword::Else)) c.otherwise = ParseScalar();
        // ELSE is optional; END is not.
        Expect(Keyword::End);
        return Make(offset, std::move(c));
    }

    std::string_view text_;
    std::vector<Token> tokens_;
    // The index of the next unread token in tokens_.
    std::size_t pos_ = 0;
    // The number the next '?' gets.
    int params_ = 0;
    std::size_t runStart_ = 0, runEnd_ = 0;  // a run of "(" tokens that StartsQuery has seen
    std::size_t maxNodes_;
    std::size_t nodes_ = 0;
    Nesting nesting_;
};

}  // namespace

// No limit on length or node count; only the nesting and stack checks apply.
ast::Batch Parse(std::string_view text) {
    return Parser(text, 0).Run();
}

ast::Batch Parse(std::string_view text, const ParseLimits& limits) {
    // The length is checked before lexing; the error points at byte maxLength, the first one over
    // the limit.
    if (text.size() > limits.maxLength)
        throw LimitError(LimitError::Limit::Length, limits.maxLength, limits.maxLength, text);
    return Parser(text, limits.maxNodes).Run();
}

}  // namespace tsql
