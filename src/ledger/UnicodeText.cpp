#include "ledger/UnicodeText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace dozud {

namespace {

// Bytes that begin no well-formed sequence stand for themselves above the code point range, so
// that they never equal a character.
constexpr char32_t kStrayByte = 0x110000;

bool IsStray(char32_t c) {
    return c >= kStrayByte;
}

// Calls `take` with each character of `text` in order.
template <class Take>
void ForEachCharacter(std::string_view text, Take take) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t at = 0; at < length;) {
        const std::int32_t start = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) {
            // One stray byte at a time: the next one may begin a well-formed sequence.
            at = start + 1;
            take(kStrayByte + bytes[start]);
        } else {
            take(static_cast<char32_t>(c));
        }
    }
}

}  // namespace

std::u32string Characters(std::string_view text) {
    std::u32string characters;
    characters.reserve(text.size());
    ForEachCharacter(text, [&](char32_t c) { characters += c; });
    return characters;
}

std::u32string FoldedCharacters(std::string_view text) {
    std::u32string characters;
    characters.reserve(text.size());
    ForEachCharacter(text, [&](char32_t c) {
        characters +=
            IsStray(c) ? c : static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
    });
    return characters;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return FoldedCharacters(a) == FoldedCharacters(b);
}

std::string LowerCase(std::string_view text) {
    std::string lower;
    lower.reserve(text.size());
    ForEachCharacter(text, [&](char32_t c) {
        if (IsStray(c)) {
            lower += static_cast<char>(c - kStrayByte);
            return;
        }
        // A code point's lower case is a code point: it always fits the buffer.
        std::uint8_t buffer[U8_MAX_LENGTH];
        std::int32_t size = 0;
        U8_APPEND_UNSAFE(buffer, size, u_tolower(static_cast<UChar32>(c)));
        lower.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    });
    return lower;
}

}  // namespace dozud
