#include "host/DatabaseSetup.h"

#include <system_error>

#include "automation/ComError.h"
#include "host/DatabaseScripts.h"
#include "host/NumberCounters.h"
#include "host/SqliteFile.h"
#include "host/SqlitePath.h"

namespace host {
namespace {

constexpr const char* kSource = "carditem.init";

}  // namespace

std::filesystem::path CreateSuiteDatabase(std::string_view connectString, bool demo) {
    const std::filesystem::path path = SqliteDatabasePath(connectString, kSource);
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0)
        throw automation::ComError(automation::E_FAIL, kSource,
                                   "The database " + path.string() + " exists already; remove it first");
    if (const auto folder = path.parent_path(); !folder.empty() && !std::filesystem::is_directory(folder, ec))
        throw automation::ComError(automation::E_FAIL, kSource,
                                   "The folder " + folder.string() + " does not exist");
    std::filesystem::remove(NumberCounters::CountersFileOf(path), ec);

    try {
        SqliteFile db(path, SqliteFile::Mode::Create, kSource);
        SqliteFile::WriteTransaction transaction(db);
        db.Exec(SqliteSchemaScript());
        if (demo) db.Exec(SqliteDemoScript());
        transaction.Commit();
    } catch (...) {
        std::filesystem::remove(path, ec);
        throw;
    }
    return path;
}

}  // namespace host
