/*
 * Implements the dotted-number helpers by searching for "." with find and rfind on views, so none
 * of them allocates until it builds the answer. Only ShiftLevels touches automation values: it
 * clones the list, and it clones each row before changing it, so the input is left unchanged.
 */
#include "ledger/NumberCodes.h"

#include "automation/NamedValues.h"
#include "services/Texts.h"

namespace dozud {

using automation::NamedValues;
using automation::Ref;
using automation::ValueList;
using automation::Variant;

// Each pass moves `start` just past the next dot. If a dot is missing before n are found, the
// whole number comes back. For ("01.02", 3) the second search fails, giving "01.02". For n of 0 or
// less the loop never runs, so `start` stays 0.
std::string NumberTail(std::string_view number, std::int32_t n) {
    std::size_t start = 0;
    for (std::int32_t dots = 0; dots < n; ++dots) {
        const std::size_t dot = number.find('.', start);
        if (dot == std::string_view::npos) return std::string(number);
        start = dot + 1;
    }
    return std::string(number.substr(start));
}

std::string LastNumberSegment(std::string_view text) {
    std::string trimmed(text);
    // Both ends are stripped before the dot search, so blanks around the last segment never reach
    // the answer.
    StripSpaces(trimmed, true);
    StripSpaces(trimmed, false);
    const std::size_t dot = trimmed.rfind('.');
    return dot == std::string::npos ? trimmed : trimmed.substr(dot + 1);
}

std::string SplitAtLastDot(std::string_view text, std::string& head) {
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos) {
        head.clear();
        return std::string(text);
    }
    head = text.substr(0, dot);
    return std::string(text.substr(dot + 1));
}

// Level above kept drops (level - kept) leading segments. ("01.02.05", 3, 2) drops one, giving
// "02.05". With kept 0 it drops level - 1: ("01.02.05", 3, 0) gives "05".
std::string TrimNumberLevels(std::string_view number, std::int32_t level, std::int32_t kept) {
    if (level < kept) return NumberTail(number, 1);
    if (level == kept) return std::string(number);
    return NumberTail(number, level - (kept == 0 ? 1 : kept));
}

bool IsValidNumberCode(std::string_view text, std::int32_t maxLength, bool underscoreAllowed) {
    // Only the exact text "0" is refused: "00" and "0A" pass. Lowercase letters are never allowed.
    if (text == "0") return false;
    if (maxLength > 0 && text.size() > static_cast<std::size_t>(maxLength)) return false;
    for (char c : text) {
        const bool allowed =
            (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c == '_' && underscoreAllowed);
        if (!allowed) return false;
    }
    return true;
}

Ref<ValueList> ShiftLevels(const ValueList& list, std::int32_t delta) {
    const Ref<ValueList> shifted = list.Clone();
    for (std::int32_t index = shifted->LowerBound(); index <= shifted->UpperBound(); ++index) {
        // An item that is not a dictionary, or a row without FLevel, stays in the clone unchanged.
        // For example, FLevel 2 with delta -1 becomes 1.
        const auto row = shifted->Item(index).As<NamedValues>();
        Variant level;
        if (!row || !row->Lookup("FLevel", &level)) continue;
        // The row is cloned before SetValue so the caller's row keeps its old level.
        const Ref<NamedValues> copy = row->Clone();
        copy->SetValue("FLevel", level.IsNull() ? level : Variant(level.ToInt32() + delta));
        shifted->SetItem(index, Variant(copy));
    }
    return shifted;
}

}  // namespace dozud
