#include "ado/sqlite/SqliteCatalog.h"

#include "ado/sqlite/SqliteValues.h"
#include "automation/NoCase.h"

namespace ado::sqlite {

std::optional<std::vector<tsql::CatalogColumn>> SqliteCatalog::Read(const std::string& table) const {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name, type, \"notnull\" FROM pragma_table_info(?1)", -1, &raw,
                           nullptr) != SQLITE_OK)
        return std::nullopt;
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    sqlite3_bind_text(raw, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    std::vector<tsql::CatalogColumn> columns;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        tsql::CatalogColumn c;
        c.name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        c.type = DeclaredType(reinterpret_cast<const char*>(sqlite3_column_text(raw, 1)));
        c.notNull = sqlite3_column_int(raw, 2) != 0;
        columns.push_back(std::move(c));
    }
    if (columns.empty()) return std::nullopt;
    return columns;
}

}  // namespace ado::sqlite
