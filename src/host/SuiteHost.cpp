// The host library as an in-process server: its classes, their registration, and the exports
// through which the runtime activates them by ProgID.
#include <memory>

#include "complus/InProcServer.h"
#include "host/CheckADOError.h"
#include "host/Loader.h"
#include "host/LogServer.h"
#include "host/PeriodDate.h"
#include "host/SecurityInfo.h"
#include "host/SuiteProcedures.h"
#include "host/SystemProfile.h"
#include "host/TakeNumber.h"

namespace host {
namespace {

using complus::ClassAttributes;
using complus::ThreadingModel;
using complus::TransactionAttribute;

constexpr const char* kTypeLibrary = "QAVBase";
constexpr const char* kTypeLibraryVersion = "1.0";

template <class T>
void AddClass(complus::InProcServer& server, const char* clsid, TransactionAttribute transaction) {
    server.Add({std::string(T::kProgID),
                clsid,
                ClassAttributes{transaction, ThreadingModel::Both},
                {},
                kTypeLibrary,
                kTypeLibraryVersion},
               [] { return std::make_shared<T>(); });
}

// The services that read or write the suite's database run in their caller's context (no
// interception of their own), so that their connections join the caller's transaction. The number
// service takes no part in any transaction: its numbers outlive the caller's.
complus::InProcServer& Server() {
    static complus::InProcServer server(/*retained=*/true);
    static const bool filled = [](complus::InProcServer& s) {
        AddClass<SecurityInfo>(s, "{BACE7C2E-A8AC-4B93-A081-A935FC52D0A6}", TransactionAttribute::None);
        AddClass<LogServer>(s, "{0701832B-6DFD-44C8-8AC8-729759472BF7}", TransactionAttribute::None);
        AddClass<Loader>(s, "{93B920BE-FD4B-4D8A-84E2-29395F6D7809}", TransactionAttribute::None);
        AddClass<CheckADOError>(s, "{AC5E3340-F2D6-47DD-8615-D24CADAC5D8B}", TransactionAttribute::None);
        AddClass<TakeNumber>(s, "{751E5053-16D7-4028-ACB4-BC3DB531A035}", TransactionAttribute::NotSupported);
        AddClass<SystemProfile>(s, "{647A65AD-7059-42C3-942B-246834FE3F26}", TransactionAttribute::None);
        AddClass<PeriodDate>(s, "{609AA73B-1852-4E84-9784-BC5EFB449F13}", TransactionAttribute::None);
        return true;
    }(server);
    (void)filled;
    return server;
}

// The database's stored procedures are there as soon as the library is loaded.
[[maybe_unused]] const bool kProceduresRegistered = [] {
    RegisterSuiteProcedures();
    return true;
}();

}  // namespace
}  // namespace host

extern "C" {

automation::HRESULT DllGetClassObject(const char* classIdOrProgId,
                                      std::shared_ptr<complus::ClassFactory>* factory) {
    return host::Server().GetClassObject(classIdOrProgId, factory);
}

automation::HRESULT DllCanUnloadNow() {
    return host::Server().CanUnloadNow();
}

automation::HRESULT DllRegisterServer(const char* libraryPath) {
    return host::Server().Register(libraryPath);
}

automation::HRESULT DllUnregisterServer(const char* libraryPath) {
    return host::Server().Unregister(libraryPath);
}

}  // extern "C"
