#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/ComError.h"

namespace tsql {

// A T-SQL text that the front end does not take: a syntax error, a construct outside the subset
// it translates, or a statement whose meaning it cannot keep (an UPDATE target that names two
// tables of its FROM, a literal that does not convert to its column's type). Nothing of such a
// text runs.
//
// Number kNumber = 0x80040E14 (the data provider's "command contained one or more errors"), no
// source; the description reads "<problem> '<construct>' at line L, column C", for example
// "Unsupported function 'NVL' at line 1, column 8".
class SyntaxError : public automation::ComError {
  public:
    static constexpr std::int32_t kNumber = static_cast<std::int32_t>(0x80040E14u);

    // `offset` is the byte position of the construct in `text`, the whole T-SQL text.
    SyntaxError(std::string_view problem, std::string construct, std::size_t offset, std::string_view text);

    const std::string& Construct() const { return construct_; }
    std::size_t Offset() const { return offset_; }
    int Line() const { return line_; }      // 1-based
    int Column() const { return column_; }  // 1-based, in bytes

  private:
    std::string construct_;
    std::size_t offset_;
    int line_, column_;
};

}  // namespace tsql
