/*
 * Copies a string with A-Z lowered, or with a-z raised, while every other byte stays as written.
 */
#include "automation/NoCase.h"

namespace automation {

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = FoldAscii(c);
    return out;
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    return out;
}

}  // namespace automation
