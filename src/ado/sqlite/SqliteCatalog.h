#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ado/SessionCatalog.h"

namespace ado::sqlite {

// The catalogue of one SQLite session: its columns come from PRAGMA table_info on the session's
// own connection; the sessions of one database file share the committed schema (SessionCatalog).
class SqliteCatalog final : public SessionCatalog {
  public:
    SqliteCatalog(sqlite3* db, std::shared_ptr<SharedSchema> shared) : SessionCatalog(std::move(shared)), db_(db) {}

  private:
    std::optional<std::vector<tsql::CatalogColumn>> Read(const std::string& table) const override;

    sqlite3* db_;
};

}  // namespace ado::sqlite
