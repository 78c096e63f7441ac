/*
 * Finds classes by ProgID or class id for activation. It looks first in a process-wide registry of
 * local classes, which starts out holding the shared property group manager, and then in the
 * registration file. Local classes live in a map guarded by a mutex. File entries are cached and
 * read again only when a fresh stat stamp of the file differs from the cached one.
 */
#include "complus/ClassRegistry.h"

#include <sys/stat.h>

#include <cerrno>

#include "complus/RegistrationFile.h"
#include "complus/SharedPropertyGroupManager.h"

namespace complus {
namespace {

// A local class's factory: a function of the process.
class FunctionFactory : public ClassFactory {
public:
    explicit FunctionFactory(std::function<automation::ObjectRef()> create) : create_(std::move(create)) {}
    automation::ObjectRef CreateInstance() override { return create_(); }

private:
    std::function<automation::ObjectRef()> create_;
};

long long Nanoseconds(const timespec& t) {
    // Combines seconds and nanoseconds into one count, e.g. 2 s and 5 ns give 2000000005.
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

}  // namespace

void RegisterLocalClass(std::string progId, ClassAttributes attributes,
                        std::function<automation::ObjectRef()> factory) {
    ClassRegistry::Instance().RegisterLocal(std::move(progId), attributes,
                                            std::make_shared<FunctionFactory>(std::move(factory)));
}

bool UnregisterLocalClass(std::string_view progId) {
    return ClassRegistry::Instance().UnregisterLocal(progId);
}

ClassRegistry& ClassRegistry::Instance() {
    static ClassRegistry instance;
    return instance;
}

ClassRegistry::ClassRegistry() {
    RegisterLocal(
        std::string(kSharedPropertyGroupManagerProgId), {TransactionAttribute::None, ThreadingModel::Both},
        std::make_shared<FunctionFactory>([] { return std::make_shared<SharedPropertyGroupManager>(); }));
}

void ClassRegistry::RegisterLocal(std::string progId, ClassAttributes attributes,
                                  std::shared_ptr<ClassFactory> factory) {
    const std::lock_guard lock(mutex_);
    // Registering the same key again replaces the earlier class rather than failing.
    local_.insert_or_assign(progId, LocalClass{progId, attributes, std::move(factory)});
}

bool ClassRegistry::UnregisterLocal(std::string_view progId) {
    const std::lock_guard lock(mutex_);
    const auto it = local_.find(progId);
    if (it == local_.end()) return false;
    local_.erase(it);
    return true;
}

ResolvedClass ClassRegistry::Resolve(std::string_view progIdOrClassId) {
    {
        // This scope releases the lock before FindInFile, which takes the same mutex again.
        const std::lock_guard lock(mutex_);
        if (const auto it = local_.find(progIdOrClassId); it != local_.end())
            return {it->second.progId, it->second.attributes, it->second.factory, std::nullopt};
    }
    if (auto entry = FindInFile(progIdOrClassId)) {
        ResolvedClass resolved{entry->progId, entry->attributes, nullptr, std::nullopt};
        resolved.entry = std::move(entry);
        return resolved;
    }
    throw automation::ComError(
        automation::CO_E_CLASSSTRING, "complus.Activation",
        "Invalid class string: no class is registered under \"" + std::string(progIdOrClassId) + "\"");
}

std::optional<ClassEntry> ClassRegistry::FindInFile(std::string_view progIdOrClassId) {
    FileStamp stamp{RegistryPath()};
    struct stat info {};
    // If stat fails, the stamp carries only the path and its other fields keep their defaults.
    if (::stat(stamp.path.c_str(), &info) == 0) {
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = static_cast<unsigned long long>(info.st_size);
        stamp.modified = Nanoseconds(info.st_mtim);
        stamp.changed = Nanoseconds(info.st_ctim);
    }
    // stat runs before the lock is taken; only the comparison, the reread and the search run under
    // it.
    const std::lock_guard lock(mutex_);
    // A stamp that differs from the cached one makes the file be read again, replacing the cached
    // entries and stamp together.
    if (stamp_ != stamp) {
        fileEntries_ = RegistrationFile(stamp.path).Read();
        stamp_ = std::move(stamp);
    }
    for (const auto& e : fileEntries_)
        if (Answers(e, progIdOrClassId)) return e;
    return std::nullopt;
}

}  // namespace complus
