// Characters of UTF-8 texts: decoding, case folding and lower case over all of Unicode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/UnicodeText.h"

namespace {

using dozud::Characters;
using dozud::EqualsIgnoringCase;
using dozud::LowerCase;

// Each expectation below goes through `Characters` alone, so it pins down both how real characters
// decode and how undecodable bytes are kept apart.
TEST(UnicodeText, CharactersAreCodePointsAndStrayBytesStandAlone) {
    // Each of the four characters, one to four UTF-8 bytes long, becomes exactly one code point,
    // and an empty text gives an empty sequence.
    EXPECT_EQ(Characters("a折Ä😀"), (std::u32string{U'a', U'折', U'Ä', U'😀'}));
    EXPECT_EQ(Characters(""), std::u32string{});
    // A lead byte without its continuation, a lone continuation, an overlong "/": one character
    // per byte, none of them equal to a real character.
    const std::u32string stray = Characters("\xE5.\x80\xC0\xAF");
    ASSERT_EQ(stray.size(), 5u);
    EXPECT_EQ(stray[1], U'.');
    // Stray bytes map above 0x10FFFF, the last Unicode code point, so none can compare equal to a
    // decoded character; index 1 is left out because the full stop is a real character.
    for (const std::size_t i : {0u, 2u, 3u, 4u}) EXPECT_GT(stray[i], char32_t{0x10FFFF}) << i;
    // Distinct stray bytes must stay distinct from each other rather than collapse into one
    // marker.
    EXPECT_NE(stray[3], stray[4]);
}

TEST(UnicodeText, EqualityWithoutRegardToCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // Case pairs must match in Latin, Greek, Cyrillic and title-case letters, while "ß" against
    // "ss" and "a" against "á" must stay unequal, so a character never expands into several and
    // accents are not dropped.
    for (const Case& c : std::vector<Case>{{"FAlterID", "faltERid", true},
                                           {"Änderung", "äNDERUNG", true},
                                           {"ΣΟΦΟΣ", "σοφος", true},
                                           {"Счёт", "СЧЁТ", true},
                                           {"Ǆ", "ǅ", true},
                                           {"ẞ", "ß", true},
                                           {"ß", "ss", false},
                                           {"a", "á", false},
                                           {"折旧", "折旧", true},
                                           {"ab", "abc", false},
                                           {"\xC3", "\xC3", true},
                                           {"\xC3", "\xE3", false},
                                           {"", "", true}}) {
        // Stray bytes compare by their own value: "\xC3" matches itself but not "\xE3".
        EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
}

TEST(UnicodeText, LowerCaseOfEveryAlphabetKeepsOtherBytes) {
    EXPECT_EQ(LowerCase("FA CurrentYear"), "fa currentyear");
    EXPECT_EQ(LowerCase("ÄNDERUNG ΣΤΑΘΜΗ ПЕРИОД"), "änderung σταθμη период");
    EXPECT_EQ(LowerCase("折旧 1.5%"), "折旧 1.5%");
    // Bytes that decode to no character are copied through unchanged, while the letters around
    // them are still lowered.
    EXPECT_EQ(LowerCase("A\xFF.B\xC3"), "a\xFF.b\xC3");
}

}  // namespace
