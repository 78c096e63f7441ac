/*
 * Loads in-process server libraries on demand and caches, per library path, the server and the
 * class factories it hands out, all under one mutex. FactoryOf loads a library the first time its
 * path is seen, keeps its two entry points, and asks DllGetClassObject for each class id only
 * once. The Lease it returns shares ownership of the server, so FreeUnused cannot drop a server
 * while an activation uses it. FreeUnused takes out servers that no lease holds and that agree to
 * go, and lets their libraries close after the lock is released.
 */
#include "complus/ServerLoader.h"

#include <vector>

#include "automation/ErrorRecord.h"
#include "automation/NoCase.h"

namespace complus {
namespace {

// Both load failures report REGDB_E_CLASSNOTREG with the ProgID and the library path, so the
// caller sees which registration points at a bad library.
[[noreturn]] void NotRegistered(const ClassEntry& entry, const std::string& problem) {
    throw automation::ComError(automation::REGDB_E_CLASSNOTREG, "complus.Activation",
                               "Class not registered: \"" + entry.progId + "\" names library \"" +
                                   entry.library + "\", which " + problem);
}

}  // namespace

struct ServerLoader::LoadedServer {
    explicit LoadedServer(const std::string& path) : library(path) {}

    // Declared first so that it is destroyed last: the factories hold code of the library.
    Library library;
    DllGetClassObjectFn getClassObject = nullptr;
    // May stay null; FreeUnused then never unloads this server.
    DllCanUnloadNowFn canUnloadNow = nullptr;
    std::map<std::string, std::shared_ptr<ClassFactory>> factories;  // by lower-case class id
};

ServerLoader& ServerLoader::Instance() {
    // Never destroyed: objects that other libraries' static destructors release at exit may still
    // need the code of the servers they came from.
    static ServerLoader& instance = *new ServerLoader();
    return instance;
}

ServerLoader::Lease ServerLoader::FactoryOf(const ClassEntry& entry) {
    const std::lock_guard lock(mutex_);
    // operator[] inserts an empty slot for a new path, so each failure branch below erases it
    // again; no entry is left for a library that did not load, and the next activation tries the
    // load anew.
    auto& server = servers_[entry.library];
    if (!server) {
        // Built as a local so that a failed load is destroyed as the exception leaves, without
        // ever being stored in the map.
        auto loaded = std::make_shared<LoadedServer>(entry.library);
        if (!loaded->library.Loaded()) {
            servers_.erase(entry.library);
            NotRegistered(entry, "could not be loaded: " + loaded->library.Error());
        }
        loaded->getClassObject = loaded->library.Export<DllGetClassObjectFn>("DllGetClassObject");
        loaded->canUnloadNow = loaded->library.Export<DllCanUnloadNowFn>("DllCanUnloadNow");
        if (loaded->getClassObject == nullptr) {
            servers_.erase(entry.library);
            NotRegistered(entry, "does not export DllGetClassObject");
        }
        server = std::move(loaded);
    }
    // Factories are cached by lower-cased class id, so "{ABC}" and "{abc}" share one entry; the
    // server still receives the spelling from the entry.
    const std::string key = automation::LowerAscii(entry.clsid);
    auto& factory = server->factories[key];
    if (!factory) {
        const automation::ErrorRecordGuard keepCallersError;
        // Clearing first means a nonzero Number below can only have been set by the server during
        // this call.
        automation::ErrorRecord::Current().Clear();
        const automation::HRESULT status = server->getClassObject(entry.clsid.c_str(), &factory);
        // A success status with no factory counts as a failure too; either way the cached slot is
        // dropped so a later activation asks the server again.
        if (status < 0 || !factory) {
            server->factories.erase(key);
            const automation::ErrorRecord& record = automation::ErrorRecord::Current();
            // The server's own error wins; otherwise a negative status is kept, and a success
            // without a factory becomes CLASS_E_CLASSNOTAVAILABLE.
            if (record.Number != 0)
                throw automation::ComError(record.Number, record.Source, record.Description);
            throw automation::ComError(status < 0 ? status : CLASS_E_CLASSNOTAVAILABLE, "complus.Activation",
                                       "Library \"" + entry.library + "\" supplies no class object for \"" +
                                           entry.progId + "\" " + entry.clsid);
        }
    }
    // Both references are copied under the lock, so FreeUnused, which also runs under it, sees a
    // use_count above 1 while the lease lives.
    return {server, factory};
}

std::size_t ServerLoader::FreeUnused() {
    // Servers taken out of the map are parked here so their last references drop at return, after
    // the lock is gone.
    std::vector<std::shared_ptr<LoadedServer>> unloading;
    {
        const std::lock_guard lock(mutex_);
        for (auto it = servers_.begin(); it != servers_.end();) {
            // use_count 1: no activation holds a lease on it right now (leases are taken under the lock).
            const bool unused = it->second.use_count() == 1 && it->second->canUnloadNow != nullptr &&
                                it->second->canUnloadNow() == automation::S_OK;
            // Only exactly S_OK unloads; S_FALSE, a failure status or a missing export leaves the
            // server in the map.
            if (unused) {
                unloading.push_back(std::move(it->second));
                it = servers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    return unloading.size();  // the servers unload here, outside the lock
}

}  // namespace complus
