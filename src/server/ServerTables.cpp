/*
 * Brings an existing database's server tables up to date by running the built-in schema script
 * from its network server heading to the end. PostgreSQL connection strings go through the
 * PostgreSQL script runner. Every other provider is treated as a SQLite file, which must already
 * exist, and the section runs inside one write transaction.
 */
#include "server/ServerTables.h"

#include <filesystem>

#include "ado/ConnectionString.h"
#include "ado/ProviderError.h"
#include "ado/postgres/PostgresScript.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"
#include "host/DatabaseScripts.h"
#include "host/SqliteFile.h"
#include "host/SqlitePath.h"

namespace server {
namespace {

constexpr const char* kSource = "carditem.serve";
constexpr std::string_view kHeading = "-- Network server: passwords, sessions, failed logins";

std::string_view ServerSection(std::string_view script) {
    const auto at = script.find(kHeading);
    if (at == std::string_view::npos)
        throw automation::ComError(automation::E_FAIL, kSource,
                                   "The built-in schema has no network server section");
    // Everything from the heading to the script's end, so the section must stay last in both
    // schema scripts.
    return script.substr(at);
}

}  // namespace

void EnsureServerTables(std::string_view connectString) {
    const auto parsed = ado::ConnectionString::Parse(connectString);
    // The provider is matched without regard to case; any other value, including no provider at
    // all, takes the SQLite path.
    if (automation::EqualsNoCase(parsed.Value("provider"), "PostgreSQL")) {
        try {
            ado::postgres::RunScript(parsed, ServerSection(host::PostgresSchemaScript()));
        } catch (const ado::ProviderError& e) {
            throw automation::ComError(
                automation::E_FAIL, kSource,
                "Cannot create the server's tables in " + ado::postgres::Describe(parsed) + ": " + e.what());
        }
        return;
    }
    const std::filesystem::path path = host::SqliteDatabasePath(connectString, kSource);
    std::error_code ec;
    // The error_code overload does not throw, so a path that cannot be examined is reported as
    // missing.
    if (!std::filesystem::is_regular_file(path, ec))
        throw automation::ComError(
            automation::E_INVALIDARG, kSource,
            "The database " + path.string() + " does not exist; create it with carditem init");
    host::SqliteFile db(path, host::SqliteFile::Mode::Create, kSource);
    // Waits up to 30000 ms for another connection's lock, such as a running server on the same
    // file.
    db.SetBusyTimeout(30000);
    host::SqliteFile::WriteTransaction transaction(db);
    db.Exec(ServerSection(host::SqliteSchemaScript()));
    // Commit makes all of the section's statements take effect together.
    transaction.Commit();
}

}  // namespace server
