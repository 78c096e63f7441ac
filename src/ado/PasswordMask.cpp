/*
 * Walks the text from one "=" to the next. When the word before an "=" names a password,
 * everything up to and including that "=" is copied, "***" is written, and the value is skipped.
 * `copied` marks how much input has been written, so the unmasked stretches go out whole between
 * masks and at the end. For example, "Server=s;Pwd=x;User=u" becomes "Server=s;Pwd=***;User=u".
 */
#include "ado/PasswordMask.h"

#include "automation/NoCase.h"

namespace ado {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The match works on the lowercased word: "PWD", "Passwd" and "DbPassword" all match, while "pass"
// does not.
bool IsPasswordWord(std::string_view word) {
    const std::string lower = automation::LowerAscii(word);
    return lower == "pwd" || lower == "passwd" || std::string_view(lower).ends_with("password");
}

// The word that names the pair whose "=" stands at `equals`.
std::string_view WordBefore(std::string_view text, std::size_t equals) {
    // Blanks are skipped first, and then only ASCII letters are gathered. So "my_password ="
    // yields "password" and still counts as a password word.
    std::size_t end = equals;
    while (end > 0 && IsBlank(text[end - 1])) --end;
    std::size_t begin = end;
    while (begin > 0 && IsLetter(text[begin - 1])) --begin;
    return text.substr(begin, end - begin);
}

// Where the value that begins after the "=" at `equals` ends.
std::size_t ValueEnd(std::string_view text, std::size_t equals) {
    std::size_t at = equals + 1;
    while (at < text.size() && IsBlank(text[at])) ++at;
    // An opening brace or quote extends the value to its close before the ";" search starts. For
    // "Pwd={a;b};X=1", the whole "{a;b}" is masked, not just "{a".
    if (at < text.size() && (text[at] == '{' || text[at] == '"' || text[at] == '\'')) {
        const char close = text[at] == '{' ? '}' : text[at];
        const std::size_t closing = text.find(close, at + 1);
        // A brace or quote that never closes runs the value to the end of the text.
        at = closing == std::string_view::npos ? text.size() : closing + 1;
    }
    const std::size_t semicolon = text.find(';', at);
    return semicolon == std::string_view::npos ? text.size() : semicolon;
}

}  // namespace

std::string MaskPasswords(std::string_view text) {
    std::string masked;
    std::size_t copied = 0;
    for (std::size_t equals = text.find('='); equals != std::string_view::npos;) {
        if (!IsPasswordWord(WordBefore(text, equals))) {
            // This is not a password pair, so the search resumes just after this "=".
            equals = text.find('=', equals + 1);
            continue;
        }
        const std::size_t end = ValueEnd(text, equals);
        masked.append(text.substr(copied, equals + 1 - copied));
        masked += "***";
        copied = end;
        // The search resumes at the value's end, so any "=" inside a masked value is never
        // examined. Masking "Pwd=***" again gives the same text.
        equals = text.find('=', end);
    }
    masked.append(text.substr(copied));
    return masked;
}

}  // namespace ado
