#pragma once
// A fresh SQLite database file per test, reached through the ADO layer, and a connection
// descriptor that names it. The T-SQL front end takes no CREATE TABLE, so fixture tables are
// declared with SQLite itself (Declare); rows go in through ADO. The descriptor's "DBMS Version" is unique
// per database, so that every test works with cache groups of its own.
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "ado/Connection.h"
#include "ado/ConnectionString.h"
#include "ado/SessionPool.h"
#include "frame/CParse.h"

namespace testdb {

// Points the class registry at a file that does not exist, so that only the classes a test
// registers itself are found.
inline void IsolateClassRegistry() {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("dozud-no-registry-" + std::to_string(::getpid()) + ".json"))
                                        .string();
    ::setenv("CARDITEM_REGISTRY", path.c_str(), 1);
}

class TempDatabase {
  public:
    explicit TempDatabase(std::string provider = "SQLite") : provider_(std::move(provider)) {
        static std::atomic<int> counter{0};
        id_ = std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
        path_ = std::filesystem::temp_directory_path() / ("dozud-test-" + id_ + ".db");
        std::filesystem::remove(path_);
    }
    ~TempDatabase() {
        ado::SessionPool::Instance().Clear(ado::ConnectionString::Parse(ConnectString()));
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_.string() + suffix);
    }
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    std::string ConnectString() const { return "Provider=" + provider_ + ";Data Source=" + path_.string(); }
    // Unique per database: the cache groups of its data sources are its own.
    std::string DBMSVersion() const { return "test-" + id_; }
    std::string Descriptor(std::string_view dbmsName = "SQLite") const {
        return "ConnectString={" + ConnectString() + "};DBMS Name=" + std::string(dbmsName) +
               ";DBMS Version=" + DBMSVersion() + ";LANGUAGE=CHT;UserName=alice;UserID=16";
    }
    std::shared_ptr<dozud::CParse> Parser(std::string_view dbmsName = "SQLite") const {
        auto parser = std::make_shared<dozud::CParse>();
        parser->ParseString(Descriptor(dbmsName));
        return parser;
    }

    // Runs SQLite statements on the file directly (table declarations).
    void Declare(const std::string& sql) const {
        sqlite3* raw = nullptr;
        const int opened = sqlite3_open(path_.c_str(), &raw);
        const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
        char* message = nullptr;
        if (opened != SQLITE_OK || sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : sqlite3_errmsg(raw);
            sqlite3_free(message);
            throw std::runtime_error("cannot declare the fixture (" + sql + "): " + text);
        }
    }

    // Runs T-SQL text on a connection of its own.
    void Execute(std::string_view sql) const {
        const auto cn = ado::Connection::New();
        cn->Open(ConnectString());
        cn->Execute(sql);
        cn->Close();
    }

  private:
    std::string provider_;
    std::string id_;
    std::filesystem::path path_;
};

}  // namespace testdb
