#include "services/Texts.h"

#include <algorithm>

#include "automation/ComError.h"
#include "automation/ErrorRecord.h"
#include "automation/NoCase.h"
#include "automation/Object.h"
#include "complus/Activation.h"
#include "frame/ErrorNumbers.h"
#include "frame/ErrorSource.h"

namespace dozud {

namespace {

constexpr std::string_view kLoaderProgId = "D5OREZUZAZU.Loader";
constexpr std::string_view kResourceBaseName = "orv";

// The text loader of one thread and the language it was set up for. The language outlives the
// loader: dropping the loader keeps it.
struct ThreadLoader {
    automation::ObjectRef loader;
    std::string language;
};

ThreadLoader& CurrentLoader() {
    thread_local ThreadLoader state;
    return state;
}

// "Unload" and release; a loader that fails to unload is released all the same.
void Drop(ThreadLoader& state) noexcept {
    const automation::ObjectRef old = std::move(state.loader);
    state.loader.reset();
    if (!old) return;
    try {
        old->Invoke("Unload");
    } catch (...) {
        // An unloading failure changes nothing for the caller: the loader is gone either way.
    }
}

// The thread's loader for `language`, replacing one set up for another language. A new loader is
// installed only once its base name and language are set.
automation::Object& LoaderFor(std::string_view language) {
    ThreadLoader& state = CurrentLoader();
    if (!state.loader || state.language != language) {
        Drop(state);
        state.language = std::string(language);
        automation::ObjectRef loader = complus::CreateObject(kLoaderProgId);
        loader->PutProperty("ResFileBaseName", std::string(kResourceBaseName));
        loader->PutProperty("LanguageID", std::string(language));
        state.loader = std::move(loader);
    }
    return *state.loader;
}

bool IsBlanksOnly(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

bool ContinuesCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Characters of a UTF-8 text (bytes that do not continue a sequence).
std::size_t CharacterCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !ContinuesCharacter(c); }));
}

// Whether the second character of `text` is a quote: the byte after its first character.
bool SecondIsQuote(std::string_view text) {
    std::size_t second = 1;
    while (second < text.size() && ContinuesCharacter(text[second])) ++second;
    return second < text.size() && text[second] == '\'';
}

// Whether the second-to-last character of `text` is a quote: the byte before its last character.
bool SecondToLastIsQuote(std::string_view text) {
    std::size_t last = text.size() - 1;
    while (last > 0 && ContinuesCharacter(text[last])) --last;
    return last > 0 && text[last - 1] == '\'';
}

bool IsSourceLanguage(std::string_view language) {
    return language.empty() || automation::EqualsNoCase(language, kSourceLanguage);
}

}  // namespace

std::string LangField(std::string_view text, std::string_view language) {
    if (language.empty() || automation::EqualsNoCase(language, kSourceLanguage)) return std::string(text);
    // The code becomes part of a column name in the caller's statement.
    const bool plain = std::all_of(language.begin(), language.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!plain)
        throw automation::ComError(errBusinessRule, CurrentErrorSource(),
                                   "无效的语言代码：'" + std::string(language) + "'");
    std::string field(text);
    field += '_';
    field += language;
    return field;
}

std::int32_t StripSpaces(std::string& text, bool fromStart) {
    if (fromStart) {
        const std::size_t keep = std::min(text.find_first_not_of(' '), text.size());
        text.erase(0, keep);
        return static_cast<std::int32_t>(keep);
    }
    const std::size_t last = text.find_last_not_of(' ');
    const std::size_t keep = last == std::string::npos ? 0 : last + 1;
    const auto removed = static_cast<std::int32_t>(text.size() - keep);
    text.erase(keep);
    return removed;
}

std::string LocalText(std::string_view text, std::string_view language) {
    const automation::ErrorRecordGuard keepPendingError;
    if (IsBlanksOnly(text)) return {};
    if (IsSourceLanguage(language)) return std::string(text);

    std::string working(text);
    try {
        const std::int32_t leading = StripSpaces(working, true);
        const std::int32_t trailing = StripSpaces(working, false);

        // The quotes at the first two and the last two characters stay around the loaded text.
        const bool longerThanTwo = CharacterCount(working) > 2;
        const bool first = working.front() == '\'';
        const bool last = working.back() == '\'';
        const bool second = longerThanTwo && SecondIsQuote(working);
        const bool secondToLast = longerThanTwo && SecondToLastIsQuote(working);

        std::replace(working.begin(), working.end(), '\'', ' ');
        StripSpaces(working, true);
        StripSpaces(working, false);

        const std::string loaded =
            LoaderFor(language).Call("LoadString", {automation::Variant(working)}).ToString();

        std::string result(static_cast<std::size_t>(leading), ' ');
        if (first) result += '\'';
        if (second) result += '\'';
        result += loaded;
        if (last) result += '\'';
        if (secondToLast) result += '\'';
        result.append(static_cast<std::size_t>(trailing), ' ');
        return result;
    } catch (...) {
        // The lookup never fails its caller: the text as far as it got stands in for the translation.
        return working;
    }
}

void DropThreadLoader() noexcept {
    const automation::ErrorRecordGuard keepPendingError;
    Drop(CurrentLoader());
}

}  // namespace dozud
