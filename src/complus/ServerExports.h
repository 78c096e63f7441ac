#pragma once
// The binary interface between the runtime and an in-process server: the four functions a server
// library exports with C linkage, and the class factory it hands out. Runtime and servers are
// built with the same compiler and standard library, so objects cross the boundary as
// automation::ObjectRef (std::shared_ptr) and errors as automation::ComError.
//
//   DllGetClassObject(name, factory)   the factory of the class named by its class id or ProgID
//                                      (compared without regard to case): S_OK, or
//                                      CLASS_E_CLASSNOTAVAILABLE when the server has no such class.
//   DllCanUnloadNow()                  S_OK when the server may be unloaded now (no object it made is
//                                      alive), S_FALSE to stay loaded. A server that does not export
//                                      it is never unloaded.
//   DllRegisterServer(libraryPath)     writes the server's classes into the registration file, naming
//                                      `libraryPath` (the absolute path it was loaded from) as their
//                                      library; S_OK or a failure status.
//   DllUnregisterServer(libraryPath)   removes the classes it registered from that library.
//
// A failing export returns a failure status and leaves the error's number, source and description
// in the calling thread's automation::ErrorRecord. complus::InProcServer implements all four from a
// table of classes. A server that is to be unloadable must not pin itself in memory: build it with
// -fno-gnu-unique and give it no thread_local objects with destructors.

#include <memory>

#include "automation/ComError.h"
#include "automation/Object.h"
#include "complus/Status.h"

namespace complus {

// Makes objects of one class. Handed to the runtime as a shared reference; the runtime releases
// every factory of a server before it unloads the server. Any thread may create instances.
class ClassFactory {
public:
    virtual ~ClassFactory() = default;
    // A new object of the class (never null); raises ComError when none can be made.
    virtual automation::ObjectRef CreateInstance() = 0;
};

using DllGetClassObjectFn = automation::HRESULT (*)(const char* classIdOrProgId,
                                                    std::shared_ptr<ClassFactory>* factory);
using DllCanUnloadNowFn = automation::HRESULT (*)();
using DllRegisterServerFn = automation::HRESULT (*)(const char* libraryPath);
using DllUnregisterServerFn = automation::HRESULT (*)(const char* libraryPath);

}  // namespace complus

// The exports themselves, declared here so that a server's definitions are checked against them.
extern "C" {
automation::HRESULT DllGetClassObject(const char* classIdOrProgId,
                                      std::shared_ptr<complus::ClassFactory>* factory);
automation::HRESULT DllCanUnloadNow();
automation::HRESULT DllRegisterServer(const char* libraryPath);
automation::HRESULT DllUnregisterServer(const char* libraryPath);
}
