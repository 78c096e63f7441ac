#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace host {

// The translations of one language, read from a resource file: one text a line, the source text,
// a TAB and its translation, UTF-8; a translation between double quotes keeps its outer blanks;
// empty lines and lines that begin with "#" are skipped. Immutable once read, so that the loaders
// of every thread share one copy (Shared).
class TextTable {
public:
    // Reads a file. Raises automation::ComError (E_FAIL, `source`) naming the file and line for a
    // file that cannot be read, a line without TAB, or a source text given twice.
    static std::shared_ptr<const TextTable> Read(const std::filesystem::path& file, std::string_view source);
    // The table of a file, read once per process and again when the file has changed since.
    static std::shared_ptr<const TextTable> Shared(const std::filesystem::path& file,
                                                   std::string_view source);

    // The translation of a source text, or null when the table has none.
    const std::string* Find(std::string_view sourceText) const;
    std::size_t Size() const { return texts_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> texts_;
};

}  // namespace host
