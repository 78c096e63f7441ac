/*
 * Turns a connection string into the SQLite database file it names, raising E_INVALIDARG tagged
 * with the caller's source when it cannot. The string is parsed first, a missing Provider counts
 * as SQLite, and the Data Source must name a file rather than an in-memory database.
 */
#include "host/SqlitePath.h"

#include "ado/ConnectionString.h"
#include "ado/PasswordMask.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"

namespace host {

std::filesystem::path SqliteDatabasePath(std::string_view connectString, std::string_view source) {
    const auto fail = [&](const std::string& why) {
        return automation::ComError(automation::E_INVALIDARG, std::string(source), why);
    };
    // A parse error is raised again as E_INVALIDARG under the caller's source, keeping only the
    // parser's description.
    ado::ConnectionString pairs = [&] {
        try {
            return ado::ConnectionString::Parse(connectString);
        } catch (const automation::ComError& e) {
            throw fail(e.Description());
        }
    }();
    const std::string provider = pairs.Value("Provider", "SQLite");
    if (!automation::EqualsNoCase(provider, "SQLite"))
        throw fail("This needs a SQLite database; the connection string names the provider " + provider);
    const std::string path = pairs.Value("Data Source");
    // Passwords are masked before the connection string goes into the error text.
    if (path.empty())
        throw fail("The connection string names no Data Source: " + ado::MaskPasswords(connectString));
    // Both the plain ":memory:" name and URI forms that begin with "file::memory:" are refused.
    if (path == ":memory:" || path.starts_with("file::memory:"))
        throw fail("This needs a database file; the connection string names an in-memory database");
    return path;
}

}  // namespace host
