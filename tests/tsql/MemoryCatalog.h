/*
 * Holds tables in memory for tests, keyed by the lower-cased table name, with each column's type
 * parsed from its declaration text. Add replaces any earlier table of that name in any letter case
 * and takes a fresh value from NewVersion, so Version changes after each Add. Columns looks the
 * name up the same case-blind way and returns nullopt for a table never added.
 */
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ado/tsql/Catalog.h"
#include "automation/NoCase.h"

namespace tsql::test {

// A catalogue held in memory: tables added by declaration text ("FID int", "FName varchar(80)").
class MemoryCatalog final : public Catalog {
  public:
    struct Column {
        std::string name, declaration;
        bool notNull = false;
    };

    MemoryCatalog& Add(const std::string& table, const std::vector<Column>& columns) {
        std::vector<CatalogColumn> out;
        // SqlType::Parse yields an optional, so a declaration it refuses, such as "geometry",
        // leaves the column with an empty type rather than failing the Add.
        for (const Column& c : columns) out.push_back({c.name, SqlType::Parse(c.declaration), c.notNull});
        tables_[automation::LowerAscii(table)] = std::move(out);
        version_ = NewVersion();
        return *this;
    }

    std::optional<std::vector<CatalogColumn>> Columns(std::string_view table) const override {
        auto it = tables_.find(automation::LowerAscii(table));
        if (it == tables_.end()) return std::nullopt;
        return it->second;
    }
    std::uint64_t Version() const override { return version_; }

  private:
    std::map<std::string, std::vector<CatalogColumn>> tables_;
    std::uint64_t version_ = NewVersion();
};

}  // namespace tsql::test
