// The in-process server entry points of the component: its two creatable classes, their ProgIDs,
// class ids, transaction attributes and type library.
#include "carditem/CardItemInfo.h"
#include "carditem/CardItemUpdate.h"
#include "complus/InProcServer.h"
#include "complus/ServerExports.h"

namespace {

// Both class registrations below carry this type library name and version.
constexpr const char* kTypeLibrary = "DOZUDCardItem";
constexpr const char* kTypeLibraryVersion = "5.0";  // locale 0x409

// The server is a function-local static built on the first call to any export. The initializer of
// `filled` runs the two Add calls once, because a static local is initialized only once.
complus::InProcServer& Server() {
    static complus::InProcServer server(/*retained=*/true);
    static const bool filled = [] {
        using complus::TransactionAttribute;
        // CardItemInfo is registered with the transaction attribute Supported and CardItemUpdate
        // with Required. Both are registered as apartment-threaded.
        server.Add({"DOZUDCardItem.CardItemInfo", "{6A0B7C41-2D35-4E8B-9F12-5C3D8E7A1B01}",
               {TransactionAttribute::Supported, complus::ThreadingModel::Apartment}, "", kTypeLibrary,
               kTypeLibraryVersion},
              [] { return std::make_shared<dozud::CardItemInfo>(); });
        server.Add({"DOZUDCardItem.CardItemUpdate", "{6A0B7C41-2D35-4E8B-9F12-5C3D8E7A1B02}",
               {TransactionAttribute::Required, complus::ThreadingModel::Apartment}, "", kTypeLibrary,
               kTypeLibraryVersion},
              [] { return std::make_shared<dozud::CardItemUpdate>(); });
        return true;
    }();
    (void)filled;
    return server;
}

}  // namespace

extern "C" {

// The argument may be either a class id or a ProgID. Every export goes through Server(), so
// whichever export is called first fills the server.
automation::HRESULT DllGetClassObject(const char* classIdOrProgId, std::shared_ptr<complus::ClassFactory>* factory) {
    return Server().GetClassObject(classIdOrProgId, factory);
}

automation::HRESULT DllCanUnloadNow() { return Server().CanUnloadNow(); }

automation::HRESULT DllRegisterServer(const char* libraryPath) { return Server().Register(libraryPath); }

automation::HRESULT DllUnregisterServer(const char* libraryPath) { return Server().Unregister(libraryPath); }
}
