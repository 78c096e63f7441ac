#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/ValueList.h"

namespace dozud {

// Text helpers for hierarchical numbers (segments joined by ".": 01, 01.02, 01.02.05, one segment
// per level of the tree) and for the codes they are made of. Pure functions, any thread; the
// list that ShiftLevels answers belongs to the caller.

// The text after the n-th "." of `number`; the whole number when it has fewer than n dots or n is
// 0 or less. ("01.02.05.07", 2) gives "05.07".
std::string NumberTail(std::string_view number, std::int32_t n);

// The last segment of `text` with its outer blanks removed: the part after its last "."; the
// trimmed text when it has no dot; "" for a text of blanks.
std::string LastNumberSegment(std::string_view text);

// The part of `text` after its last "." (`head` receives the part before it); without a dot the
// whole text (and `head` receives ""). "01.02.05" gives "05" and head "01.02".
std::string SplitAtLastDot(std::string_view text, std::string& head);

// The trailing segments of a number of depth `level` that a display of `kept` levels shows:
// level below kept, the text after the first "."; level equal to kept, the whole number; level
// above kept, the text after the (level - k)-th "." where k is kept, or 1 for kept 0.
// ("01.02.05", 3, 2) and ("01.02.05", 2, 3) give "02.05"; ("01.02.05", 3, 3) the whole number.
std::string TrimNumberLevels(std::string_view number, std::int32_t level, std::int32_t kept);

// Whether `text` may be a number code: not "0", not longer than `maxLength` when that is above 0,
// and made only of "A" to "Z", "0" to "9" and, when `underscoreAllowed`, "_". "" is valid.
bool IsValidNumberCode(std::string_view text, std::int32_t maxLength, bool underscoreAllowed);

// A copy of `list` in which every row dictionary that holds "FLevel" holds it raised by `delta`
// (a Null level stays Null). Changed rows are copies too: the caller's list and rows keep their
// values. Items that are not row dictionaries are taken over as they are. A level that is not a
// number fails with the conversion error.
automation::Ref<automation::ValueList> ShiftLevels(const automation::ValueList& list, std::int32_t delta);

}  // namespace dozud
