/*
 * Builds a syntax error's description and its 1-based line and column from a byte offset into the
 * whole T-SQL text. PlaceOf finds the place, and Describe formats the message that the ComError
 * base carries.
 */
#include "ado/tsql/SyntaxError.h"

#include <utility>

namespace tsql {
namespace {

struct Place {
    int line = 1, column = 1;
};

Place PlaceOf(std::size_t offset, std::string_view text) {
    Place p;
    // Counting stops at the text's end, so an offset past the end gives the place after the last
    // character. A carriage return moves no column, so "\r\n" counts as one line break.
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else if (text[i] != '\r') {
            ++p.column;
        }
    }
    return p;
}

std::string Describe(std::string_view problem, const std::string& construct, Place p) {
    return std::string(problem) + " '" + construct + "' at line " + std::to_string(p.line) + ", column " +
           std::to_string(p.column);
}

}  // namespace

SyntaxError::SyntaxError(std::string_view problem, std::string construct, std::size_t offset,
                         std::string_view text)
    : automation::ComError(kNumber, {}, Describe(problem, construct, PlaceOf(offset, text))),
      construct_(std::move(construct)),
      offset_(offset),
      line_(PlaceOf(offset, text).line),
      column_(PlaceOf(offset, text).column) {}

}  // namespace tsql
