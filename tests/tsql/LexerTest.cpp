/*
 * Table-driven tests of Lex. Each case gives a text, the token kinds expected before the closing
 * End token, and the values of its leading tokens. Separate tests check that only bare words are
 * marked as keywords and that tokens keep their byte offsets. Texts that leave a string, bracketed
 * name or comment open, or that hold a stray character, must throw a SyntaxError that names that
 * construct and carries the provider's error number.
 */
#include <gtest/gtest.h>

#include "ado/tsql/Lexer.h"
#include "ado/tsql/SyntaxError.h"

namespace tsql {
namespace {

using Kind = Token::Kind;

// Values may be shorter than kinds. Only the first values.size() tokens have their Value compared,
// so an empty list checks kinds alone.
struct LexCase {
    const char* text;
    std::vector<Kind> kinds;  // without the final End
    std::vector<std::string> values;
};

class LexerTable : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexerTable, GivesTokensAndValues) {
    const LexCase& c = GetParam();
    std::vector<Token> tokens = Lex(c.text);
    // The extra one is the End token that Lex appends. Asserting here stops the loop before it
    // indexes past a short result.
    ASSERT_EQ(tokens.size(), c.kinds.size() + 1) << c.text;
    EXPECT_EQ(tokens.back().kind, Kind::End);
    for (std::size_t i = 0; i < c.kinds.size(); ++i) {
        EXPECT_EQ(tokens[i].kind, c.kinds[i]) << c.text << " token " << i;
        if (i < c.values.size()) {
            EXPECT_EQ(tokens[i].Value(), c.values[i]) << c.text << " token " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, LexerTable,
    ::testing::Values(LexCase{"select FId,[F Name]",
                              {Kind::Identifier, Kind::Identifier, Kind::Comma, Kind::QuotedIdentifier},
                              {"select", "FId", ",", "F Name"}},
                      LexCase{"'O''Neil' N'字符' \"a\"\"b\"",
                              {Kind::String, Kind::UnicodeString, Kind::QuotedIdentifier},
                              {"O'Neil", "字符", "a\"b"}},
                      LexCase{"12 12.5 .5 3. 1e5 1.5E-3 0x1F",
                              {Kind::Integer, Kind::Decimal, Kind::Decimal, Kind::Decimal, Kind::Float,
                               Kind::Float, Kind::Binary},
                              {"12", "12.5", ".5", "3.", "1e5", "1.5E-3", "0x1F"}},
                      LexCase{"a<>b!=c<=d>=e!<f!>g",
                              {Kind::Identifier, Kind::NotEqual, Kind::Identifier, Kind::NotEqual,
                               Kind::Identifier, Kind::LessEqual, Kind::Identifier, Kind::GreaterEqual,
                               Kind::Identifier, Kind::NotLess, Kind::Identifier, Kind::NotGreater,
                               Kind::Identifier},
                              {}},
                      LexCase{"? @@IDENTITY @x",
                              {Kind::Parameter, Kind::SystemVariable, Kind::Variable},
                              {"?", "@@IDENTITY", "@x"}},
                      LexCase{"a -- comment\r\nb /* x /* nested */ y */ c",
                              {Kind::Identifier, Kind::Identifier, Kind::Identifier},
                              {"a", "b", "c"}},
                      LexCase{"1abc", {Kind::Integer, Kind::Identifier}, {"1", "abc"}},
                      LexCase{"Name N", {Kind::Identifier, Kind::Identifier}, {"Name", "N"}},
                      LexCase{"x.*", {Kind::Identifier, Kind::Dot, Kind::Star}, {"x", ".", "*"}}));

// Keywords match regardless of case. A bracketed keyword is a name, and a word that only begins
// with one ("fromage") gets Keyword::None.
TEST(Lexer, MarksKeywordsOnlyForPlainWords) {
    auto tokens = Lex("SeLeCt [select] fromage");
    EXPECT_TRUE(tokens[0].Is(Keyword::Select));
    EXPECT_FALSE(tokens[1].Is(Keyword::Select));
    EXPECT_TRUE(tokens[1].IsName());
    EXPECT_EQ(tokens[2].keyword, Keyword::None);
}

// Offsets count bytes from the start of the text: "select" begins after two spaces at 2. It ends
// at 8, \r\n fills 8 and 9, and a space at 10 puts x at 11.
TEST(Lexer, KeepsOffsets) {
    auto tokens = Lex("  select\r\n x");
    EXPECT_EQ(tokens[0].offset, 2u);
    EXPECT_EQ(tokens[1].offset, 11u);
}

struct BadText {
    const char* text;
    const char* construct;
};

class LexerErrors : public ::testing::TestWithParam<BadText> {};

TEST_P(LexerErrors, NameTheConstruct) {
    try {
        Lex(GetParam().text);
        FAIL() << "no error for " << GetParam().text;
    } catch (const SyntaxError& e) {
        EXPECT_EQ(e.Construct(), GetParam().construct);
        EXPECT_EQ(e.Number(), SyntaxError::kNumber);
    }
}

INSTANTIATE_TEST_SUITE_P(Unterminated, LexerErrors,
                         ::testing::Values(BadText{"select 'abc", "'abc"}, BadText{"select [abc", "[abc"},
                                           BadText{"a /* b", "/*"}, BadText{"select a ` b", "`"}));

}  // namespace
}  // namespace tsql
