#include "ado/sqlite/SqliteCatalog.h"

#include "ado/sqlite/SqliteValues.h"
#include "automation/NoCase.h"

namespace ado::sqlite {

std::shared_ptr<SharedSchema> SharedSchema::For(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<SharedSchema>> byPath;
    std::lock_guard lock(mutex);
    auto& slot = byPath[path];
    auto shared = slot.lock();
    if (!shared) {
        shared = std::make_shared<SharedSchema>();
        slot = shared;
    }
    return shared;
}

std::uint64_t SharedSchema::Version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

void SharedSchema::Changed() {
    std::lock_guard lock(mutex_);
    version_ = tsql::Catalog::NewVersion();
    tables_.clear();
}

std::optional<std::vector<tsql::CatalogColumn>> SharedSchema::Find(const std::string& table) const {
    std::lock_guard lock(mutex_);
    auto it = tables_.find(table);
    if (it == tables_.end()) return std::nullopt;
    return it->second;
}

void SharedSchema::Keep(std::uint64_t version, const std::string& table,
                        const std::vector<tsql::CatalogColumn>& columns) {
    std::lock_guard lock(mutex_);
    if (version == version_) tables_[table] = columns;
}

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

std::optional<std::vector<tsql::CatalogColumn>> SqliteCatalog::Columns(std::string_view table) const {
    const std::string key = automation::LowerAscii(table);
    if (ownVersion_) return Read(key);
    const std::uint64_t version = shared_->Version();
    if (auto known = shared_->Find(key)) return known;
    auto columns = Read(key);
    if (columns) shared_->Keep(version, key, *columns);
    return columns;
}

std::uint64_t SqliteCatalog::Version() const {
    return ownVersion_ ? *ownVersion_ : shared_->Version();
}

void SqliteCatalog::SchemaChanged(bool inTransaction) {
    if (inTransaction)
        ownVersion_ = tsql::Catalog::NewVersion();
    else
        shared_->Changed();
}

void SqliteCatalog::Committed() {
    if (!ownVersion_) return;
    ownVersion_.reset();
    shared_->Changed();
}

void SqliteCatalog::RolledBack() {
    ownVersion_.reset();
}

}  // namespace ado::sqlite
