#pragma once
// A fresh database per test on the run's backend (testsupport::ScratchDatabase), reached through
// the ADO layer, and a connection descriptor that names it. The descriptor's "DBMS Version" is
// unique per database, so that every test works with cache groups of its own.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ScratchDatabase.h"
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

class TempDatabase : public testsupport::ScratchDatabase {
  public:
    TempDatabase() = default;
    // A database of a test provider that wraps SQLite's sessions.
    explicit TempDatabase(std::string provider)
        : ScratchDatabase(testsupport::Backend::SQLite, std::move(provider)) {}

    // Unique per database: the cache groups of its data sources are its own.
    std::string DBMSVersion() const { return "test-" + Id(); }
    // The DBMS name a descriptor of this backend gives.
    std::string DBMSName() const { return IsPostgres() ? "PostgreSQL" : "SQLite"; }
    std::string Descriptor(std::string_view dbmsName = {}) const {
        return "ConnectString={" + ConnectString() + "};DBMS Name=" +
               (dbmsName.empty() ? DBMSName() : std::string(dbmsName)) + ";DBMS Version=" + DBMSVersion() +
               ";LANGUAGE=CHT;UserName=alice;UserID=16";
    }
    std::shared_ptr<dozud::CParse> Parser(std::string_view dbmsName = {}) const {
        auto parser = std::make_shared<dozud::CParse>();
        parser->ParseString(Descriptor(dbmsName));
        return parser;
    }
};

}  // namespace testdb
