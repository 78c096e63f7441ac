/*
 * Loads tab-separated translation files into immutable tables and shares them across threads. Read
 * parses one file line by line and fails with E_FAIL on an unreadable file, a line without TAB, or
 * a repeated source text. Shared keeps one table per path in a process-wide map guarded by a
 * mutex, and reads the file again only when its write time differs from the recorded one. Find
 * looks a text up without building a string.
 */
#include "host/TextTable.h"

#include <fstream>
#include <map>
#include <mutex>

#include "automation/ComError.h"

namespace host {

std::shared_ptr<const TextTable> TextTable::Read(const std::filesystem::path& file, std::string_view source) {
    const auto fail = [&](const std::string& why) {
        return automation::ComError(automation::E_FAIL, std::string(source), why);
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) throw fail("Cannot read the text resource " + file.string());
    auto table = std::make_shared<TextTable>();
    std::string line;
    // Line numbers count every physical line, skipped ones included, so the numbers in error
    // messages match the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // A trailing carriage return is dropped so that files with CR LF line ends parse the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A leading three-byte mark on the first line is removed, so the first source text matches
        // without it.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t tab = line.find('\t');
        const std::string where = file.string() + " line " + std::to_string(number);
        if (tab == std::string::npos) throw fail("No TAB between source text and translation in " + where);
        // The first TAB splits the line; any later TABs belong to the translation.
        std::string text = line.substr(tab + 1);
        // Only a pair of quotes that wraps the whole translation is stripped: two quotes alone
        // give empty text, and a single quote character stays.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        if (!table->texts_.emplace(line.substr(0, tab), std::move(text)).second)
            throw fail("The source text of " + where + " is given twice");
    }
    // Reaching the end of the file sets fail but not bad, so only a real read error raises here.
    if (in.bad()) throw fail("Cannot read the text resource " + file.string());
    return table;
}

std::shared_ptr<const TextTable> TextTable::Shared(const std::filesystem::path& file,
                                                   std::string_view source) {
    struct Entry {
        std::filesystem::file_time_type written;
        std::shared_ptr<const TextTable> table;
    };
    static std::mutex mutex;
    static std::map<std::filesystem::path, Entry> tables;

    std::error_code ec;
    // The write time is read before the lock is taken; a missing file fails here rather than in
    // Read.
    const auto written = std::filesystem::last_write_time(file, ec);
    if (ec)
        throw automation::ComError(automation::E_FAIL, std::string(source),
                                   "Cannot read the text resource " + file.string() + ": " + ec.message());
    const std::lock_guard lock(mutex);
    auto it = tables.find(file);
    // Any change of write time, older or newer, replaces the entry. The file is read while the
    // mutex is held, so other threads wait for it.
    if (it == tables.end() || it->second.written != written)
        it = tables.insert_or_assign(file, Entry{written, Read(file, source)}).first;
    return it->second.table;
}

const std::string* TextTable::Find(std::string_view sourceText) const {
    const auto it = texts_.find(sourceText);
    return it == texts_.end() ? nullptr : &it->second;
}

}  // namespace host
