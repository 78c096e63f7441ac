#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ado/tsql/SqlType.h"

namespace tsql {

// One column of a table as the database declares it: its name as declared (the spelling that a
// `*` gives back), its declared type when it is one that SqlType reads, and whether it refuses Null.
struct CatalogColumn {
    std::string name;
    std::optional<SqlType> type;
    bool notNull = false;
};

// What the front end needs to know of a database's schema: the columns of a table or view, in
// declared order. A provider implements it over its backend (SQLite: PRAGMA table_info); the
// provider owns it. Called on the thread that translates, during a translation only.
//
// Version() identifies the schema that the catalogue describes: translations are cached under it,
// so it must change whenever a table's columns may have changed (the provider bumps it after
// every statement with `changesSchema` and after every AlterColumnStep), and two catalogues that
// may describe different schemas must never answer the same version. Take every version from
// NewVersion(), which hands out process-wide unique numbers.
class Catalog {
  public:
    virtual ~Catalog() = default;
    // The columns of the table or view `table` (compared without regard to case), or nothing when
    // the database has no such table.
    virtual std::optional<std::vector<CatalogColumn>> Columns(std::string_view table) const = 0;
    virtual std::uint64_t Version() const = 0;

    // A number no other call in this process has returned (never 0); any thread.
    static std::uint64_t NewVersion();
};

}  // namespace tsql
