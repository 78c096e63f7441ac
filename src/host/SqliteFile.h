#pragma once
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace host {

// A SQLite database file opened directly, outside the data-access layer: for the work that is
// SQLite's by nature (creating a database from its native script, the number service's counters).
// Failures raise automation::ComError (E_FAIL) with `source` and SQLite's message naming the file.
// Owns its handle; one thread at a time.
class SqliteFile {
public:
    enum class Mode { ReadOnly, Create };

    SqliteFile(const std::filesystem::path& path, Mode mode, std::string source);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // How long a statement waits for another connection's lock before it reports SQLITE_BUSY.
    void SetBusyTimeout(std::int32_t milliseconds);
    // Runs a script of one or more statements.
    void Exec(std::string_view script);

    // One prepared statement; parameters are numbered from 1. Owned by its caller, used while
    // the file is open.
    class Statement {
    public:
        Statement(SqliteFile& file, std::string_view sql);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        void Bind(int index, std::string_view text);
        void Bind(int index, std::int64_t value);
        // Moves to the next row: true while there is one. A busy database raises Busy.
        bool Step();
        bool IsNull(int column) const;
        std::int64_t Int64(int column) const;
        std::string Text(int column) const;

    private:
        SqliteFile& file_;
        sqlite3_stmt* statement_ = nullptr;
    };

    // A write transaction (BEGIN IMMEDIATE) that rolls back unless committed.
    class WriteTransaction {
    public:
        explicit WriteTransaction(SqliteFile& file);
        ~WriteTransaction();
        WriteTransaction(const WriteTransaction&) = delete;
        WriteTransaction& operator=(const WriteTransaction&) = delete;
        void Commit();

    private:
        SqliteFile& file_;
        bool open_ = true;
    };

    // Raised by Step and Exec when another connection holds a lock longer than the busy time-out.
    class Busy : public std::exception {
    public:
        const char* what() const noexcept override { return "database is locked"; }
    };

private:
    [[noreturn]] void Fail(int code, std::string_view what) const;

    std::filesystem::path path_;
    std::string source_;
    sqlite3* db_ = nullptr;
};

}  // namespace host
