/*
 * Creates the suite's database on a backend chosen by the connection string's provider. PostgreSQL
 * targets an existing database that must not hold the suite's tables yet; any other provider
 * targets a new SQLite file. Both paths run the schema script, and on request the demo script
 * after it. Failures are raised as ComError with source carditem.init.
 */
#include "host/DatabaseSetup.h"

#include <system_error>

#include "ado/ConnectionString.h"
#include "ado/ProviderError.h"
#include "ado/postgres/PostgresScript.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"
#include "host/DatabaseScripts.h"
#include "host/SqliteNumberCounters.h"
#include "host/SqliteFile.h"
#include "host/SqlitePath.h"

namespace host {
namespace {

constexpr const char* kSource = "carditem.init";

std::string CreatePostgresDatabase(const ado::ConnectionString& connectString, bool demo) {
    const std::string described = ado::postgres::Describe(connectString);
    try {
        // T_FaCardItemDefine marks an already-created suite. The ComError thrown here is not a
        // ProviderError, so it passes the catch below unchanged.
        if (ado::postgres::HasTable(connectString, "T_FaCardItemDefine"))
            throw automation::ComError(automation::E_FAIL, kSource,
                                       "The database " + described + " holds the suite's tables already");
        std::string script(PostgresSchemaScript());
        // The demo script is appended to the schema script, so both run in one RunScript call,
        // schema first.
        if (demo) script += PostgresDemoScript();
        ado::postgres::RunScript(connectString, script);
    } catch (const ado::ProviderError& e) {
        throw automation::ComError(automation::E_FAIL, kSource,
                                   "Cannot create the suite's database " + described + ": " + e.what());
    }
    return described;
}

}  // namespace

std::string CreateSuiteDatabase(std::string_view connectString, bool demo) {
    const auto parsed = ado::ConnectionString::Parse(connectString);
    // Any other provider, including none at all, falls through to SQLite.
    if (automation::EqualsNoCase(parsed.Value("provider"), "PostgreSQL")) return CreatePostgresDatabase(parsed, demo);
    const std::filesystem::path path = SqliteDatabasePath(connectString, kSource);
    std::error_code ec;
    // A file that exists but is empty is accepted and built over; only a nonempty file is refused.
    if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0)
        throw automation::ComError(automation::E_FAIL, kSource,
                                   "The database " + path.string() + " exists already; remove it first");
    // A bare file name has an empty parent path, so it skips this check and resolves against the
    // working directory.
    if (const auto folder = path.parent_path(); !folder.empty() && !std::filesystem::is_directory(folder, ec))
        throw automation::ComError(automation::E_FAIL, kSource,
                                   "The folder " + folder.string() + " does not exist");
    // A leftover counters file is removed so that the new database's numbers start afresh. Errors
    // here are swallowed through `ec`.
    std::filesystem::remove(SqliteNumberCounters::CountersFileOf(path), ec);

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
    return path.string();
}

}  // namespace host
