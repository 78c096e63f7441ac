#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ado/tsql/Catalog.h"

namespace ado {

// What the sessions of one database share of its schema: the catalogue version of the
// committed schema and the columns read for it. Schema changes made through this provider move
// the version on; changes made by other processes are not seen until then. Locked; any thread.
class SharedSchema {
  public:
    // The shared state of the database named by `key` (one per key in the process).
    static std::shared_ptr<SharedSchema> For(const std::string& key);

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

// The catalogue of one session of any backend: it reads a table's columns on the session's own
// connection (Read, the backend's part) and shares what it read for the committed schema with the
// other sessions of the same database. While the session's transaction holds a schema change of
// its own, it answers a version and columns of its own, so that other sessions never see (or
// cache translations for) a schema that is not committed. Used by its session's thread only.
class SessionCatalog : public tsql::Catalog {
  public:
    std::optional<std::vector<tsql::CatalogColumn>> Columns(std::string_view table) const override;
    std::uint64_t Version() const override;

    // A statement changed the schema; `inTransaction` tells whether it is not yet committed.
    void SchemaChanged(bool inTransaction);
    // The session's transaction ended.
    void Committed();
    void RolledBack();

  protected:
    explicit SessionCatalog(std::shared_ptr<SharedSchema> shared) : shared_(std::move(shared)) {}

  private:
    // The columns of a table (its lower-case name) as the backend declares them; empty when the
    // table does not exist.
    virtual std::optional<std::vector<tsql::CatalogColumn>> Read(const std::string& table) const = 0;

    std::shared_ptr<SharedSchema> shared_;
    std::optional<std::uint64_t> ownVersion_;  // set while an uncommitted schema change is pending
};

}  // namespace ado
