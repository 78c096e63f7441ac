/*
 * Turns T-SQL text into a flat vector of tokens that view into the text, in one left-to-right
 * pass. Run alternates between SkipBlanksAndComments and Next. Next picks a token kind from the
 * first one or two characters and hands strings, bracketed names and numbers to ReadQuoted and
 * Number. All of them advance the shared position pos_, and Make cuts each token's text from its
 * start to pos_. An unclosed string, name or comment, or a character no case takes, throws
 * SyntaxError through Fail, quoting a short piece of the text at its start.
 */
#include "ado/tsql/Lexer.h"

#include <algorithm>

#include "ado/tsql/SyntaxError.h"

namespace tsql {
namespace {

using Kind = Token::Kind;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Bytes from 0x80 up count as name letters, so every byte of a multi-byte UTF-8 character passes;
// '#' may open a name too.
bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#' ||
           static_cast<unsigned char>(c) >= 0x80;
}
// After the first character a name may also hold digits, '@' and '$', so "a1" and "x$y" read as
// one token each.
bool IsNamePart(char c) {
    return IsNameStart(c) || IsDigit(c) || c == '@' || c == '$';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

class Lexer {
  public:
    explicit Lexer(std::string_view text) : text_(text) {}

    std::vector<Token> Run() {
        std::vector<Token> tokens;
        // A guess of one token per four bytes; it only saves reallocations.
        tokens.reserve(text_.size() / 4 + 2);
        for (;;) {
            SkipBlanksAndComments();
            if (pos_ >= text_.size()) break;
            tokens.push_back(Next());
        }
        // The closing token carries no text and sits at offset text_.size(), so an error reported
        // at it points just past the last byte; an empty or all-comment text gives only this
        // token.
        Token end;
        end.offset = text_.size();
        tokens.push_back(end);
        return tokens;
    }

  private:
    // Past the end reads as '\0', which no test here accepts, so lookahead such as At(pos_ + 1)
    // needs no bounds check.
    char At(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

    [[noreturn]] void Fail(std::string_view problem, std::size_t start, std::size_t length) const {
        throw SyntaxError(problem, std::string(text_.substr(start, length)), start, text_);
    }

    // A "--" comment stops before its '\n', which the next round skips as a blank; with no '\n'
    // after it, it runs to the end of the text.
    void SkipBlanksAndComments() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (c == '-' && At(pos_ + 1) == '-') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else if (c == '/' && At(pos_ + 1) == '*') {
                std::size_t start = pos_;
                int depth = 0;
                do {
                    if (pos_ >= text_.size()) Fail("Missing end comment mark for", start, 2);
                    if (text_[pos_] == '/' && At(pos_ + 1) == '*') {
                        ++depth;
                        pos_ += 2;
                    } else if (text_[pos_] == '*' && At(pos_ + 1) == '/') {
                        --depth;
                        pos_ += 2;
                    } else {
                        ++pos_;
                    }
                } while (depth > 0);
            } else {
                return;
            }
        }
    }

    Token Make(Kind kind, std::size_t start) {
        Token t;
        t.kind = kind;
        t.offset = start;
        t.text = text_.substr(start, pos_ - start);
        // Only bare words are looked up as keywords; a [bracketed] or "quoted" name never is, so
        // [select] stays a name.
        if (kind == Kind::Identifier) t.keyword = KeywordOf(t.text);
        return t;
    }

    // Reads up to the closing `quote`, a doubled quote standing for one.
    void ReadQuoted(char quote, std::size_t start, std::string_view what) {
        for (;;) {
            // An unclosed quote quotes at most 20 bytes from the opening mark, fewer when the text
            // ends sooner.
            if (pos_ >= text_.size()) Fail(what, start, std::min<std::size_t>(text_.size() - start, 20));
            if (text_[pos_] == quote) {
                // Two quotes in a row stay inside: in 'it''s' the scan passes the pair and stops
                // after the last quote.
                if (At(pos_ + 1) == quote) {
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return;
            }
            ++pos_;
        }
    }

    Token Number(std::size_t start) {
        // "0x" and any hex digits after it make a binary literal; "0x" with no digits is one too.
        if (text_[pos_] == '0' && (At(pos_ + 1) == 'x' || At(pos_ + 1) == 'X')) {
            pos_ += 2;
            while (IsHexDigit(At(pos_))) ++pos_;
            return Make(Kind::Binary, start);
        }
        Kind kind = Kind::Integer;
        while (IsDigit(At(pos_))) ++pos_;
        // A '.' makes the number Decimal with or without digits after it: "1." and ".5" are both
        // Decimal.
        if (At(pos_) == '.') {
            kind = Kind::Decimal;
            ++pos_;
            while (IsDigit(At(pos_))) ++pos_;
        }
        // An exponent needs a digit after the 'e', or a sign and a digit: "2.5E-3" is Float, while
        // "1e" stays Integer 1 followed by the name "e".
        if ((At(pos_) == 'e' || At(pos_) == 'E') &&
            (IsDigit(At(pos_ + 1)) ||
             ((At(pos_ + 1) == '+' || At(pos_ + 1) == '-') && IsDigit(At(pos_ + 2))))) {
            kind = Kind::Float;
            pos_ += 2;
            while (IsDigit(At(pos_))) ++pos_;
        }
        return Make(kind, start);
    }

    Token Next() {
        std::size_t start = pos_;
        char c = text_[pos_];
        // Tested before names, so N'abc' is one Unicode string, not the name N and a string; its
        // text keeps the N and the quotes.
        if ((c == 'N' || c == 'n') && At(pos_ + 1) == '\'') {
            pos_ += 2;
            ReadQuoted('\'', start, "Unclosed quotation mark before");
            return Make(Kind::UnicodeString, start);
        }
        if (IsNameStart(c)) {
            while (pos_ < text_.size() && IsNamePart(text_[pos_])) ++pos_;
            return Make(Kind::Identifier, start);
        }
        if (IsDigit(c) || (c == '.' && IsDigit(At(pos_ + 1)))) return Number(start);
        // Each single-character case below starts one past its character; two-character operators
        // step once more.
        ++pos_;
        switch (c) {
            case '\'':
                ReadQuoted('\'', start, "Unclosed quotation mark before");
                return Make(Kind::String, start);
            case '[':
                ReadQuoted(']', start, "Unclosed bracket of name");
                return Make(Kind::QuotedIdentifier, start);
            case '"':
                ReadQuoted('"', start, "Unclosed quoted name");
                return Make(Kind::QuotedIdentifier, start);
            case '@':
                // "@@name" is a system variable and "@name" a variable; a lone "@" is a Variable
                // with nothing after it.
                if (At(pos_) == '@') {
                    ++pos_;
                    while (pos_ < text_.size() && IsNamePart(text_[pos_])) ++pos_;
                    return Make(Kind::SystemVariable, start);
                }
                while (pos_ < text_.size() && IsNamePart(text_[pos_])) ++pos_;
                return Make(Kind::Variable, start);
            case '?':
                return Make(Kind::Parameter, start);
            case '(':
                return Make(Kind::LeftParen, start);
            case ')':
                return Make(Kind::RightParen, start);
            case ',':
                return Make(Kind::Comma, start);
            case '.':
                return Make(Kind::Dot, start);
            case ';':
                return Make(Kind::Semicolon, start);
            case '*':
                return Make(Kind::Star, start);
            case '+':
                return Make(Kind::Plus, start);
            case '-':
                return Make(Kind::Minus, start);
            case '/':
                return Make(Kind::Slash, start);
            case '%':
                return Make(Kind::Percent, start);
            case '&':
                return Make(Kind::Ampersand, start);
            case '|':
                return Make(Kind::Pipe, start);
            case '^':
                return Make(Kind::Caret, start);
            case '~':
                return Make(Kind::Tilde, start);
            case '=':
                return Make(Kind::Equal, start);
            case '<':
                if (At(pos_) == '>') return ++pos_, Make(Kind::NotEqual, start);
                if (At(pos_) == '=') return ++pos_, Make(Kind::LessEqual, start);
                return Make(Kind::Less, start);
            case '>':
                if (At(pos_) == '=') return ++pos_, Make(Kind::GreaterEqual, start);
                return Make(Kind::Greater, start);
            case '!':
                if (At(pos_) == '=') return ++pos_, Make(Kind::NotEqual, start);
                // A '!' with none of '=', '<' or '>' after it breaks out to the error below.
                if (At(pos_) == '<') return ++pos_, Make(Kind::NotLess, start);
                if (At(pos_) == '>') return ++pos_, Make(Kind::NotGreater, start);
                break;
            default:
                break;
        }
        // Quotes just the one byte no case accepted.
        Fail("Incorrect syntax near", start, 1);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::vector<Token> Lex(std::string_view text) {
    return Lexer(text).Run();
}

}  // namespace tsql
