#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "complus/ClassEntry.h"
#include "complus/Library.h"
#include "complus/ServerExports.h"

namespace complus {

// The in-process servers loaded by activation, one per library path, with the class factories
// they handed out. A server is unloaded only by FreeUnused, and only when nothing is activating
// through it and its DllCanUnloadNow answers S_OK; a retained server (S_FALSE) or one without that
// export stays loaded. Process-wide; any thread.
class ServerLoader {
public:
    // A loaded server and one of its factories, kept loaded while the lease lives.
    struct Lease {
        std::shared_ptr<const void> server;
        std::shared_ptr<ClassFactory> factory;
    };

    static ServerLoader& Instance();

    // The factory of a registered class, loading its library on first use. Raises
    // REGDB_E_CLASSNOTREG naming the library when it does not load or lacks DllGetClassObject,
    // and the server's own error when it cannot supply the class.
    Lease FactoryOf(const ClassEntry& entry);

    // Unloads every server that may be unloaded now; answers how many were.
    std::size_t FreeUnused();

private:
    struct LoadedServer;
    ServerLoader() = default;

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<LoadedServer>> servers_;
};

}  // namespace complus
