#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ado/tsql/Catalog.h"

namespace ado::sqlite {

// What the sessions of one database file share of its schema: the catalogue version of the
// committed schema and the columns read for it. Schema changes made through this provider move
// the version on; changes made by other processes are not seen until then. Locked; any thread.
class SharedSchema {
  public:
    // The shared state of the database at `path` (one per path in the process).
    static std::shared_ptr<SharedSchema> For(const std::string& path);

    std::uint64_t Version() const;
    // A committed schema change: a new version, and the columns read so far forgotten.
    void Changed();
    std::optional<std::vector<tsql::CatalogColumn>> Find(const std::string& table) const;
    // Keeps columns read under `version`, unless the schema changed meanwhile.
    void Keep(std::uint64_t version, const std::string& table,
              const std::vector<tsql::CatalogColumn>& columns);

  private:
    mutable std::mutex mutex_;
    std::uint64_t version_ = tsql::Catalog::NewVersion();
    std::map<std::string, std::vector<tsql::CatalogColumn>> tables_;  // by lower-case name
};

// The catalogue of one session: its columns come from PRAGMA table_info on the session's own
// connection. While the session's transaction holds a schema change of its own, the session
// answers a version and columns of its own, so that other sessions never see (or cache
// translations for) a schema that is not committed. Used by its session's thread only.
class SqliteCatalog final : public tsql::Catalog {
  public:
    SqliteCatalog(sqlite3* db, std::shared_ptr<SharedSchema> shared) : db_(db), shared_(std::move(shared)) {}

    std::optional<std::vector<tsql::CatalogColumn>> Columns(std::string_view table) const override;
    std::uint64_t Version() const override;

    // A statement changed the schema; `inTransaction` tells whether it is not yet committed.
    void SchemaChanged(bool inTransaction);
    // The session's transaction ended.
    void Committed();
    void RolledBack();

  private:
    std::optional<std::vector<tsql::CatalogColumn>> Read(const std::string& table) const;

    sqlite3* db_;
    std::shared_ptr<SharedSchema> shared_;
    std::optional<std::uint64_t> ownVersion_;  // set while an uncommitted schema change is pending
};

}  // namespace ado::sqlite
