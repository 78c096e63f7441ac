#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace dozud {

// The language code of the texts as they stand in the code (Simplified Chinese). For it, and for
// an empty language code, neither LangField nor LocalText changes anything.
inline constexpr std::string_view kSourceLanguage = "CHS";

// The language-specific column of a multilingual name column: `text` unchanged for an empty
// language or CHS (any case), else `text` + "_" + `language` as given ("FShowName", "CHT" gives
// "FShowName_CHT"). A language code of anything but letters, digits and "_" would become part of
// a statement: it is error 5 (current error source) naming the code.
std::string LangField(std::string_view text, std::string_view language);

// Removes the blanks (spaces only) at the beginning of `text` (`fromStart` true) or at its end
// (false) in place and returns how many it removed. Cannot fail.
std::int32_t StripSpaces(std::string& text, bool fromStart);

// A Simplified Chinese source text in the caller's language, through the text resource loader
// "D5OREZUZAZU.Loader" (resource base name "orv"). The outer blanks of the source text and the
// quote marks among its first two and last two characters (UTF-8 characters, not bytes) are kept
// around the loaded text; the lookup key is the text without outer blanks and with every quote
// turned into a blank. A text of blanks only gives "", the source language (CHS in any case, or an
// empty language code) the text unchanged, quotes and all. Never raises: on a failure the answer
// is the text as far as the lookup got (the key once it was built). Leaves the thread's error
// record exactly as it found it.
//
// The loader is cached per thread (no locking) and replaced when another language is asked for.
std::string LocalText(std::string_view text, std::string_view language);

// Drops the calling thread's text loader ("Unload", then release) if it has one; the loader
// language is kept, and the next lookup creates a new loader. Called when a descriptor parser is
// destroyed. Never raises.
void DropThreadLoader() noexcept;

}  // namespace dozud
