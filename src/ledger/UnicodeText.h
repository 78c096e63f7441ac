#pragma once
#include <string>
#include <string_view>

namespace dozud {

// The characters of UTF-8 texts, as the ledger routines that promise characters count and compare
// them. A character is a Unicode code point; a byte that begins no well-formed sequence is a
// character of its own that equals only the same byte. Case is folded by Unicode's simple case
// folding, one character to one ("Ä" and "ä", "Σ", "σ" and "ς" are alike; "ß" stays one
// character). Pure functions; any thread.

// The characters of `text` in order.
std::u32string Characters(std::string_view text);

// The characters of `text` in order, each folded to its case-free form.
std::u32string FoldedCharacters(std::string_view text);

// Whether the texts hold the same characters without regard to case (all of Unicode).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The text with every character in lower case (all of Unicode); other bytes stay as they are.
std::string LowerCase(std::string_view text);

}  // namespace dozud
