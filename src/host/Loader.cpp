/*
 * Implements the text loader. A base name and a language, both checked as plain file-name parts,
 * select a tab-separated file in the resource folder, whose table translates source texts. Setting
 * the base name drops the loaded table, so LanguageID must be set again afterwards to load texts.
 * Setting the language reads the file, or clears the table when the language is empty or the file
 * is missing. LoadString falls back to the text itself whenever there is no table or no entry.
 */
#include "host/Loader.h"

#include <algorithm>

#include "automation/ComError.h"
#include "automation/NoCase.h"
#include "host/ResourceFolder.h"

namespace host {
namespace {

using automation::Args;
using automation::Variant;

constexpr const char* kSource = "D5OREZUZAZU.Loader";

bool IsNamePartChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Both names become part of a file name, so only plain name parts are taken.
void CheckNamePart(std::string_view what, std::string_view text, bool allowEmpty) {
    // An empty text passes only when allowEmpty is set. For example, "zh-CN" passes, while "../en"
    // fails on '.' and '/'.
    const bool plain = (allowEmpty || !text.empty()) && std::all_of(text.begin(), text.end(), IsNamePartChar);
    if (!plain)
        throw automation::ComError(automation::E_INVALIDARG, kSource,
                                   std::string(what) + " '" + std::string(text) +
                                       "' is no plain name (letters, digits, '_' and '-' only)");
}

}  // namespace

void Loader::SetResFileBaseName(std::string_view name) {
    CheckNamePart("The resource base name", name, /*allowEmpty=*/false);
    baseName_ = std::string(name);
    // Dropping the table keeps the old base name's texts from serving the new one. The recorded
    // language keeps its value.
    texts_.reset();
}

void Loader::SetLanguageID(std::string_view language) {
    CheckNamePart("The language", language, /*allowEmpty=*/true);
    // The name check runs before this one, so a malformed language reports E_INVALIDARG even when
    // no base name is set.
    if (baseName_.empty())
        throw automation::ComError(automation::E_FAIL, kSource, "Set ResFileBaseName before LanguageID");
    // No language code is the source language: there is nothing to read, texts stand as they are.
    if (language.empty()) {
        language_.clear();
        texts_.reset();
        return;
    }
    const std::filesystem::path folder = ResourceFolder();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        throw automation::ComError(automation::E_FAIL, kSource,
                                   "The text resource folder " + folder.string() +
                                       " does not exist (CARDITEM_RESOURCES names another)");
    language_ = std::string(language);
    // For example, base "CardItem" with language "en" reads "CardItem.EN.tsv". Only the language
    // is upper-cased, so the base name must match the file's case.
    const std::filesystem::path file = folder / (baseName_ + "." + automation::UpperAscii(language) + ".tsv");
    // A missing file leaves no table, so every text stays untranslated, while LanguageID still
    // reports the language.
    texts_ = std::filesystem::exists(file, ec) ? TextTable::Shared(file, kSource) : nullptr;
}

std::string Loader::LoadString(std::string_view text) const {
    if (texts_) {
        if (const std::string* translated = texts_->Find(text)) return *translated;
    }
    return std::string(text);
}

void Loader::Unload() {
    texts_.reset();
}

// The table is built once per process and shared by every Loader. Each entry reads its arguments
// by position and calls the matching member.
const automation::DispatchTable& Loader::Dispatch() const {
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        t.Get<Loader>("ResFileBaseName", {},
                      [](Loader& self, Args&) { return Variant(self.ResFileBaseName()); });
        t.Put<Loader>("ResFileBaseName", {{"NewValue"}}, [](Loader& self, Args& a) {
            self.SetResFileBaseName(automation::ArgString(a, 0));
            return Variant();
        });
        t.Get<Loader>("LanguageID", {}, [](Loader& self, Args&) { return Variant(self.LanguageID()); });
        t.Put<Loader>("LanguageID", {{"NewValue"}}, [](Loader& self, Args& a) {
            self.SetLanguageID(automation::ArgString(a, 0));
            return Variant();
        });
        t.Method<Loader>("LoadString", {{"Text"}}, [](Loader& self, Args& a) {
            return Variant(self.LoadString(automation::ArgString(a, 0)));
        });
        t.Method<Loader>("Unload", {}, [](Loader& self, Args&) {
            self.Unload();
            return Variant();
        });
        return t;
    }();
    return table;
}

}  // namespace host
