/*
 * Builds provider errors from SQLite result codes and runs SQL that returns no rows. SqliteFailure
 * takes the message from the connection when there is one, or else from the code itself, and
 * SqlStateOf maps the code's primary part to a SQL state.
 */
#include "ado/sqlite/SqliteError.h"

#include <string>

#include "automation/ComError.h"

namespace ado::sqlite {
namespace {

const char* SqlStateOf(int rc) {
    // The low byte is the primary result code: SQLITE_CONSTRAINT_UNIQUE (2067) & 0xFF is 19,
    // SQLITE_CONSTRAINT, which gives 23000. Codes that are not listed give HY000.
    switch (rc & 0xFF) {
        case SQLITE_CONSTRAINT:
            return "23000";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "HYT00";
        case SQLITE_ERROR:
            return "42000";
        case SQLITE_MISMATCH:
            return "22018";
        case SQLITE_TOOBIG:
            return "22001";
        case SQLITE_RANGE:
            return "07009";
        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB:
            return "08001";
        case SQLITE_READONLY:
            return "25006";
        case SQLITE_INTERRUPT:
            return "HY008";
        default:
            return "HY000";
    }
}

}  // namespace

ProviderError SqliteFailure(sqlite3* db, int rc, std::string_view context) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (!context.empty()) message += " (" + std::string(context) + ")";
    return ProviderError(
        ErrorInfo{automation::E_FAIL, std::string(kErrorSource), message, rc, SqlStateOf(rc)});
}

void Exec(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    // The extended code is read from the connection because sqlite3_exec returns only the primary
    // one; the SQL text is attached as context.
    if (rc != SQLITE_OK) throw SqliteFailure(db, sqlite3_extended_errcode(db), sql);
}

}  // namespace ado::sqlite
