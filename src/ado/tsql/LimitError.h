#pragma once
#include <cstddef>
#include <string_view>

#include "ado/tsql/SyntaxError.h"

namespace tsql {

// A T-SQL text that goes beyond a limit of the front end: longer or holding more syntax-tree nodes
// than a caller's text may (ParseLimits, Parser.h), nested deeper than the parser, binder and
// writers go (kMaxNesting, kMaxTreeDepth: Nesting.h), or deeper than what is left of the stack of
// the thread that translates it. Nothing of such a text runs.
//
// It is a SyntaxError (same number, same "<problem> '<construct>' at line L, column C" form), so
// that whoever refuses a bad text refuses this one too; its problem names the limit and its value,
// for example "The text nests deeper than the limit of 96 levels, near '((((((((((((((((((((' at line
// 1, column 102".
class LimitError : public SyntaxError {
  public:
    enum class Limit {
        Length,   // bytes of the text
        Nodes,    // nodes of the syntax tree
        Nesting,  // levels of nesting
        Stack,    // bytes of stack that must stay free
    };

    // `offset` is where in `text` the limit was passed.
    LimitError(Limit limit, std::size_t value, std::size_t offset, std::string_view text);

    Limit Which() const { return limit_; }
    std::size_t Value() const { return value_; }

  private:
    Limit limit_;
    std::size_t value_;
};

}  // namespace tsql
