#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "automation/Object.h"
#include "host/TextTable.h"

namespace host {

// The suite's text resource loader ("D5OREZUZAZU.Loader"): translates the Simplified Chinese
// source texts of the middle tier into the language that LanguageID names, from the resource file
// "<ResFileBaseName>.<LANGUAGE>.tsv" of the resource folder (ResourceFolder). Set ResFileBaseName
// first, then LanguageID, which reads the file. A language without a file (Simplified Chinese, the
// source language, among them) and the empty language code (the source language too) leave every
// text as it is; so do LoadString before LanguageID and after Unload, and a text that the file
// lacks. One thread at a time.
class Loader final : public automation::Object {
  public:
    static constexpr std::string_view kProgID = "D5OREZUZAZU.Loader";

    const std::string& ResFileBaseName() const { return baseName_; }
    // Raises E_INVALIDARG for a name that is not a plain file-name part (letters, digits, "_", "-").
    void SetResFileBaseName(std::string_view name);
    const std::string& LanguageID() const { return language_; }
    // Reads the language's file (none for the empty language). Raises E_INVALIDARG for a language
    // that is not a plain name part, E_FAIL when no base name is set, when the resource folder does
    // not exist, or when the file cannot be read.
    void SetLanguageID(std::string_view language);
    // The translation of a source text, or the text itself when there is none.
    std::string LoadString(std::string_view text) const;
    // Drops the texts; the names stay.
    void Unload();

    std::string_view TypeName() const override { return "Loader"; }
    const automation::DispatchTable& Dispatch() const override;

  private:
    std::string baseName_;
    std::string language_;
    std::shared_ptr<const TextTable> texts_;
};

}  // namespace host
