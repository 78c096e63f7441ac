#pragma once
#include <string_view>
#include <vector>

#include "ado/tsql/Token.h"

namespace tsql {

// Splits T-SQL text into tokens, skipping blanks, line breaks (CR LF or LF) and comments
// (-- to the end of the line, /* */ nested). The last token is Kind::End. Throws SyntaxError on
// an unterminated string, quoted name or comment, or a character that T-SQL does not use.
// The tokens point into `text`. Stateless; any thread.
std::vector<Token> Lex(std::string_view text);

}  // namespace tsql
