#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "complus/ClassEntry.h"
#include "complus/ServerExports.h"

namespace complus {

// The class table of an in-process server and the bodies of its four exports. A server keeps one
// instance for its lifetime (a function-local static) and forwards each export to it:
//
//   complus::InProcServer& Server() {
//       static complus::InProcServer server(/*retained=*/true);  // filled on first use
//       ...
//   }
//   extern "C" HRESULT DllGetClassObject(const char* n, std::shared_ptr<complus::ClassFactory>* f) {
//       return Server().GetClassObject(n, f);
//   }
//
// A retained server stays loaded once loaded; any other may be unloaded when no object it made is
// alive any more (it keeps weak references to them). Add every class before the first export is
// called; the export bodies may then be called from any thread.
class InProcServer {
public:
    using Create = std::function<automation::ObjectRef()>;

    explicit InProcServer(bool retained) : retained_(retained) {}
    InProcServer(const InProcServer&) = delete;
    InProcServer& operator=(const InProcServer&) = delete;

    // Adds a class. The entry's library is left empty: registration fills it in.
    InProcServer& Add(ClassEntry entry, Create create);

    // The export bodies; failures are returned as statuses with the error in the thread's
    // automation::ErrorRecord, as ServerExports.h describes.
    automation::HRESULT GetClassObject(const char* classIdOrProgId, std::shared_ptr<ClassFactory>* factory);
    automation::HRESULT CanUnloadNow();
    automation::HRESULT Register(const char* libraryPath) const;
    automation::HRESULT Unregister(const char* libraryPath) const;

    // How many objects made by this server are alive.
    std::size_t LiveObjects();

private:
    class Factory;
    struct Class {
        ClassEntry entry;
        Create create;
    };

    automation::ObjectRef Make(const Class& cls);

    const bool retained_;
    std::vector<Class> classes_;  // filled before the first export is called
    std::mutex mutex_;
    std::vector<std::weak_ptr<automation::Object>> made_;
};

}  // namespace complus
