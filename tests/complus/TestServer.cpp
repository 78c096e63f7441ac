// An in-process server for the runtime's tests, built twice: as an ordinary server and as a retained
// one (COMPLUS_TEST_RETAINED). Classes: "<prefix>.Counter" (no transaction attribute) and
// "<prefix>.Worker" (requires a transaction).
#include <atomic>

#include "complus/InProcServer.h"
#include "complus/ObjectContext.h"

namespace {

#if COMPLUS_TEST_RETAINED
constexpr bool kRetained = true;
constexpr const char* kCounterProgId = "ComplusTestRetained.Counter";
constexpr const char* kCounterClsid = "{6B1F2C10-7A51-4A51-9C3E-0000000000A1}";
constexpr const char* kWorkerProgId = "ComplusTestRetained.Worker";
constexpr const char* kWorkerClsid = "{6B1F2C10-7A51-4A51-9C3E-0000000000A2}";
#else
constexpr bool kRetained = false;
constexpr const char* kCounterProgId = "ComplusTest.Counter";
constexpr const char* kCounterClsid = "{6B1F2C10-7A51-4A51-9C3E-000000000001}";
constexpr const char* kWorkerProgId = "ComplusTest.Worker";
constexpr const char* kWorkerClsid = "{6B1F2C10-7A51-4A51-9C3E-000000000002}";
#endif

using automation::Args;
using automation::Variant;

// How many objects this copy of the server has made since it was loaded.
std::atomic<std::int32_t> objectsMade{0};

// Counts its calls. "Increment" answers the new count; "Serial" answers how many objects this load
// of the server had made when it made this one (1 for the first after loading).
class Counter : public automation::Object {
public:
    std::string_view TypeName() const override { return "Counter"; }
    const automation::DispatchTable& Dispatch() const override {
        static const automation::DispatchTable table = [] {
            automation::DispatchTable t;
            t.Method<Counter>(
                "Increment", {}, +[](Counter& self, Args&) { return Variant(++self.count_); });
            t.Method<Counter>(
                "Serial", {}, +[](Counter& self, Args&) { return Variant(self.serial_); });
            return t;
        }();
        return table;
    }

private:
    std::int32_t count_ = 0;
    const std::int32_t serial_ = ++objectsMade;
};

// Reports the context its calls run in.
class Worker : public automation::Object {
public:
    std::string_view TypeName() const override { return "Worker"; }
    const automation::DispatchTable& Dispatch() const override {
        static const automation::DispatchTable table = [] {
            automation::DispatchTable t;
            t.Method<Worker>(
                "TransactionId", {}, +[](Worker&, Args&) {
                    const complus::Transaction* transaction = complus::CurrentTransaction();
                    return Variant(static_cast<std::int64_t>(transaction != nullptr ? transaction->Id() : 0));
                });
            t.Method<Worker>(
                "IsRoot", {}, +[](Worker&, Args&) {
                    const complus::ObjectContext* context = complus::GetObjectContext();
                    return Variant(context != nullptr && context->IsRoot());
                });
            return t;
        }();
        return table;
    }
};

complus::InProcServer& Server() {
    static complus::InProcServer server(kRetained);
    static const bool filled = [] {
        using complus::ClassEntry;
        using complus::ThreadingModel;
        using complus::TransactionAttribute;
        server.Add(ClassEntry{kCounterProgId,
                              kCounterClsid,
                              {TransactionAttribute::None, ThreadingModel::Apartment},
                              "",
                              "ComplusTest",
                              "1.0"},
                   [] { return std::make_shared<Counter>(); });
        server.Add(ClassEntry{kWorkerProgId,
                              kWorkerClsid,
                              {TransactionAttribute::Required, ThreadingModel::Both},
                              "",
                              "ComplusTest",
                              "1.0"},
                   [] { return std::make_shared<Worker>(); });
        return true;
    }();
    static_cast<void>(filled);
    return server;
}

}  // namespace

extern "C" {
automation::HRESULT DllGetClassObject(const char* name, std::shared_ptr<complus::ClassFactory>* factory) {
    return Server().GetClassObject(name, factory);
}
automation::HRESULT DllCanUnloadNow() {
    return Server().CanUnloadNow();
}
automation::HRESULT DllRegisterServer(const char* libraryPath) {
    return Server().Register(libraryPath);
}
automation::HRESULT DllUnregisterServer(const char* libraryPath) {
    return Server().Unregister(libraryPath);
}
}
