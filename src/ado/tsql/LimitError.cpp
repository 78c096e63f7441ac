/*
 * Builds the problem and construct texts of a LimitError and passes them, with the offset and
 * whole text, to the SyntaxError base.
 */
#include "ado/tsql/LimitError.h"

#include <string>

namespace tsql {
namespace {

// The problem names the limit and its value; an enum value outside the four gives an empty
// problem.
std::string Problem(LimitError::Limit limit, std::size_t value) {
    const std::string n = std::to_string(value);
    switch (limit) {
        case LimitError::Limit::Length:
            return "The text is longer than the limit of " + n + " bytes, at";
        case LimitError::Limit::Nodes:
            return "The text holds more syntax-tree nodes than the limit of " + n + ", at";
        case LimitError::Limit::Nesting:
            return "The text nests deeper than the limit of " + n + " levels, near";
        case LimitError::Limit::Stack:
            return "The text nests deeper than the thread's stack allows (" + n +
                   " bytes must stay free), near";
    }
    return {};
}

// Up to 20 bytes of the text from `offset`, within its line.
std::string ConstructAt(std::size_t offset, std::string_view text) {
    // An offset at or past the end quotes "end of text" instead.
    if (offset >= text.size()) return "end of text";
    // At most 20 bytes, cut at the first CR or LF so the construct stays on one line: "ab\ncd"
    // from offset 0 gives "ab".
    std::string_view rest = text.substr(offset, 20);
    return std::string(rest.substr(0, rest.find_first_of("\r\n")));
}

}  // namespace

LimitError::LimitError(Limit limit, std::size_t value, std::size_t offset, std::string_view text)
    : SyntaxError(Problem(limit, value), ConstructAt(offset, text), offset, text),
      limit_(limit),
      value_(value) {}

}  // namespace tsql
