/*
 * Keeps one schema cache per database key in the process, and lets each session's catalogue read
 * through it. Columns answers from the shared cache or reads the table itself and offers the
 * result back. While its session holds an uncommitted schema change, it uses a version of its own
 * and bypasses the cache. Committed publishes that change as a new shared version, and RolledBack
 * drops it.
 */
#include "ado/SessionCatalog.h"

#include "automation/NoCase.h"

namespace ado {

std::shared_ptr<SharedSchema> SharedSchema::For(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<SharedSchema>> byPath;
    std::lock_guard lock(mutex);
    // The map holds weak pointers, so a schema lives only while some session holds it. An expired
    // slot is refilled with a fresh object under a new version.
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

std::optional<std::vector<tsql::CatalogColumn>> SessionCatalog::Columns(std::string_view table) const {
    const std::string key = automation::LowerAscii(table);
    // With an uncommitted change of its own, every lookup goes to the session's connection, and
    // nothing is read from or kept in the shared cache.
    if (ownVersion_) return Read(key);
    // The version is taken before the read. If another session commits a change meanwhile, Keep
    // sees a different version and drops these columns.
    const std::uint64_t version = shared_->Version();
    if (auto known = shared_->Find(key)) return known;
    auto columns = Read(key);
    if (columns) shared_->Keep(version, key, *columns);
    return columns;
}

std::uint64_t SessionCatalog::Version() const {
    return ownVersion_ ? *ownVersion_ : shared_->Version();
}

void SessionCatalog::SchemaChanged(bool inTransaction) {
    if (inTransaction)
        ownVersion_ = tsql::Catalog::NewVersion();
    else
        shared_->Changed();
}

void SessionCatalog::Committed() {
    if (!ownVersion_) return;
    ownVersion_.reset();
    shared_->Changed();
}

void SessionCatalog::RolledBack() {
    ownVersion_.reset();
}

}  // namespace ado
