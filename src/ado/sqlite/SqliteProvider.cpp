/*
 * Opens SQLite sessions from a parsed connection string: it requires Data Source, reads an
 * optional Busy Timeout, and passes both to a new SqliteSession.
 */
#include "ado/sqlite/SqliteProvider.h"

#include <charconv>

#include "ado/PasswordMask.h"
#include "ado/sqlite/SqliteError.h"
#include "ado/sqlite/SqliteSession.h"
#include "automation/ComError.h"

namespace ado::sqlite {

std::unique_ptr<Session> SqliteProvider::Open(const ConnectionString& connectString) {
    const std::string path = connectString.Value("data source");
    if (path.empty()) {
        throw ProviderError(
            ErrorInfo{automation::E_FAIL, std::string(kErrorSource),
                      "The connection string names no Data Source: " + MaskPasswords(connectString.Text()), 0,
                      "08001"});
    }
    int busyMs = 30000;
    if (auto text = connectString.Find("busy timeout")) {
        // The whole value must parse as a non-negative number: "2500" gives 2500 ms, "5s" fails on
        // the leftover 's', and "-1" parses but is refused as negative.
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), busyMs);
        if (ec != std::errc{} || end != text->data() + text->size() || busyMs < 0) {
            throw ProviderError(
                ErrorInfo{automation::E_FAIL, std::string(kErrorSource),
                          "Busy Timeout must be a number of milliseconds, not '" + *text + "'.", 0, "08001"});
        }
    }
    return std::make_unique<SqliteSession>(path, busyMs);
}

}  // namespace ado::sqlite
