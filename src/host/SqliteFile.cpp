/*
 * Wraps the SQLite C API for one connection. The constructor opens the file, Statement prepares,
 * binds, steps and reads columns, and WriteTransaction brackets writes. Every failing call becomes
 * a ComError through Fail, except a busy database, which throws Busy so that each caller decides
 * how to handle it.
 */
#include "host/SqliteFile.h"

#include <sqlite3.h>

#include "automation/ComError.h"

namespace host {

SqliteFile::SqliteFile(const std::filesystem::path& path, Mode mode, std::string source)
    : path_(path), source_(std::move(source)) {
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
        case Mode::ReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case Mode::Create:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
    }
    const int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The handle usually exists even when opening fails, and it holds the message. It is
        // closed here because the destructor never runs for a throwing constructor.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw automation::ComError(automation::E_FAIL, source_,
                                   "Cannot open the database file " + path_.string() + ": " + message);
    }
    // Extended codes are on, so checks for SQLITE_BUSY mask the low byte: SQLITE_BUSY_SNAPSHOT
    // (517) & 0xFF gives 5, SQLITE_BUSY.
    sqlite3_extended_result_codes(db_, 1);
}

SqliteFile::~SqliteFile() {
    // close_v2 defers the close until any still-live statements are finalized.
    sqlite3_close_v2(db_);
}

void SqliteFile::SetBusyTimeout(std::int32_t milliseconds) {
    sqlite3_busy_timeout(db_, milliseconds);
}

void SqliteFile::Exec(std::string_view script) {
    const std::string text(script);
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return;
    const std::string what = message ? message : sqlite3_errstr(rc);
    // sqlite3_exec allocates the message, which must be freed with sqlite3_free.
    sqlite3_free(message);
    if ((rc & 0xFF) == SQLITE_BUSY) throw Busy();
    Fail(rc, what);
}

void SqliteFile::Fail(int code, std::string_view what) const {
    throw automation::ComError(
        automation::E_FAIL, source_,
        std::string(what) + " (SQLite error " + std::to_string(code) + " in " + path_.string() + ")");
}

SqliteFile::Statement::Statement(SqliteFile& file, std::string_view sql) : file_(file) {
    const int rc =
        sqlite3_prepare_v2(file_.db_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
    if (rc == SQLITE_OK) return;
    if ((rc & 0xFF) == SQLITE_BUSY) throw Busy();
    file_.Fail(rc, sqlite3_errmsg(file_.db_));
}

SqliteFile::Statement::~Statement() {
    sqlite3_finalize(statement_);
}

void SqliteFile::Statement::Bind(int index, std::string_view text) {
    const int rc =
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) file_.Fail(rc, sqlite3_errmsg(file_.db_));
}

void SqliteFile::Statement::Bind(int index, std::int64_t value) {
    const int rc = sqlite3_bind_int64(statement_, index, value);
    if (rc != SQLITE_OK) file_.Fail(rc, sqlite3_errmsg(file_.db_));
}

bool SqliteFile::Statement::Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if ((rc & 0xFF) == SQLITE_BUSY) throw Busy();
    file_.Fail(rc, sqlite3_errmsg(file_.db_));
}

bool SqliteFile::Statement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t SqliteFile::Statement::Int64(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteFile::Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // Calling column_text before column_bytes is the order SQLite asks for, so the length matches
    // the converted text. Embedded NULs survive.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

SqliteFile::WriteTransaction::WriteTransaction(SqliteFile& file) : file_(file) {
    // IMMEDIATE takes the write lock up front, so any wait for other writers happens here rather
    // than at the first write.
    file_.Exec("BEGIN IMMEDIATE");
}

SqliteFile::WriteTransaction::~WriteTransaction() {
    // A commit that throws leaves open_ set, so the destructor still rolls back. Its result is
    // ignored because a destructor must not throw.
    if (open_) sqlite3_exec(file_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteFile::WriteTransaction::Commit() {
    file_.Exec("COMMIT");
    open_ = false;
}

}  // namespace host
