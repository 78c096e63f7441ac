/*
 * Looks up reserved words without regard to case, in a table built from the TSQL_KEYWORDS list. It
 * also recovers a token's value by stripping its quotes or brackets and making doubled quote
 * characters single.
 */
#include "ado/tsql/Token.h"

#include <unordered_map>

#include "automation/NoCase.h"

namespace tsql {

Keyword KeywordOf(std::string_view word) {
    // The map is built once, on the first call. Its keys are the macro names as spelled, such as
    // "Select", and the no-case hash and equality let "SELECT" or "select" find them.
    static const std::unordered_map<std::string_view, Keyword, automation::NoCaseHash,
                                    automation::NoCaseEqual>
        keywords{
#define TSQL_KEYWORD_ENTRY(name) {#name, Keyword::name},
            TSQL_KEYWORDS(TSQL_KEYWORD_ENTRY)
#undef TSQL_KEYWORD_ENTRY
        };
    auto it = keywords.find(word);
    return it == keywords.end() ? Keyword::None : it->second;
}

std::string Token::Value() const {
    std::string_view body = text;
    char quote = 0;
    switch (kind) {
        case Kind::String:
            quote = '\'';
            // A String drops one quote at each end; a UnicodeString drops "N'" in front and "'" at
            // the end.
            body = body.substr(1, body.size() - 2);
            break;
        case Kind::UnicodeString:
            quote = '\'';
            body = body.substr(2, body.size() - 3);
            break;
        case Kind::QuotedIdentifier:
            // A bracketed name ends at ']', so in it only a doubled ']' stands for one character;
            // a double-quoted name works the same way with '"'.
            quote = body.front() == '[' ? ']' : '"';
            body = body.substr(1, body.size() - 2);
            break;
        default:
            return std::string(text);
    }
    std::string value;
    value.reserve(body.size());
    // The skip after each quote character traces like this: the body "a]]b" of [a]]b] copies 'a',
    // then one ']' while skipping the second, then 'b', giving "a]b".
    for (std::size_t i = 0; i < body.size(); ++i) {
        value += body[i];
        if (body[i] == quote) ++i;  // the lexer only lets doubled quote characters through
    }
    return value;
}

}  // namespace tsql
