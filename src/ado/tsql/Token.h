#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tsql {

// The reserved words of T-SQL that the front end knows. A plain identifier spelled like one of
// them (in any case) is that keyword; a [bracketed] or "quoted" name never is.
// clang-format off
#define TSQL_KEYWORDS(X)                                                                                \
    X(Add) X(All) X(Alter) X(And) X(As) X(Asc) X(Begin) X(Between) X(By) X(Case) X(Cast) X(Check)       \
    X(Close) X(Collate) X(Column) X(Commit) X(Constraint) X(Convert) X(Create) X(Cross) X(Cursor)       \
    X(Declare) X(Default) X(Delete) X(Desc) X(Distinct) X(Drop) X(Else) X(End) X(Escape) X(Except)      \
    X(Exec) X(Execute) X(Exists) X(Fetch) X(For) X(Foreign) X(From) X(Full) X(Function) X(Goto)         \
    X(Grant) X(Group) X(Having) X(Identity) X(If) X(In) X(Index) X(Inner) X(Insert) X(Intersect)        \
    X(Into) X(Is) X(Join) X(Key) X(Left) X(Like) X(Merge) X(Not) X(Null) X(Of) X(On) X(Open)            \
    X(Option) X(Or) X(Order) X(Outer) X(Over) X(Primary) X(Print) X(Procedure) X(Raiserror)             \
    X(References) X(Return) X(Revoke) X(Right) X(Rollback) X(Save) X(Select) X(Set) X(Table) X(Then)    \
    X(To) X(Top) X(Tran) X(Transaction) X(Trigger) X(Truncate) X(Union) X(Unique) X(Update) X(Use)      \
    X(Values) X(View) X(When) X(Where) X(While) X(With)
// clang-format on

enum class Keyword {
    None,
#define TSQL_KEYWORD_ENUM(name) name,
    TSQL_KEYWORDS(TSQL_KEYWORD_ENUM)
#undef TSQL_KEYWORD_ENUM
};

// The keyword that `word` spells (without regard to case), or Keyword::None.
Keyword KeywordOf(std::string_view word);

// One lexical unit of T-SQL text. `text` is the unit as written (quotes and brackets included)
// and points into the source, which must outlive the token.
struct Token {
    enum class Kind {
        End,               // after the last unit
        Identifier,        // a plain name; `keyword` tells whether it is a reserved word
        QuotedIdentifier,  // [name] or "name"
        String,            // 'text'
        UnicodeString,     // N'text'
        Integer,           // 12
        Decimal,           // 12.5, .5, 12.
        Float,             // 1e5, 1.5E-3
        Binary,            // 0x1F
        Parameter,         // ?
        SystemVariable,    // @@IDENTITY
        Variable,          // @name
        LeftParen,
        RightParen,
        Comma,
        Dot,
        Semicolon,
        Star,
        Plus,
        Minus,
        Slash,
        Percent,
        Ampersand,
        Pipe,
        Caret,
        Tilde,
        Equal,
        NotEqual,  // <> or !=
        Less,
        Greater,
        LessEqual,
        GreaterEqual,
        NotLess,
        NotGreater,
    };
    Kind kind = Kind::End;
    Keyword keyword = Keyword::None;
    std::string_view text;
    std::size_t offset = 0;  // byte position in the source

    bool Is(Keyword k) const { return kind == Kind::Identifier && keyword == k; }
    bool Is(Kind k) const { return kind == k; }
    // A name: an identifier that is no reserved word, or a quoted identifier.
    bool IsName() const {
        return (kind == Kind::Identifier && keyword == Keyword::None) || kind == Kind::QuotedIdentifier;
    }
    // The value of a name or literal: brackets, quotes and the N prefix removed, doubled quote
    // characters made single.
    std::string Value() const;
};

}  // namespace tsql
