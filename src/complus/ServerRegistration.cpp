/*
 * Loads a server library by its absolute, normalized path and runs one of its registration exports
 * with that same path, turning every failure into a ComError. RegisterServer and UnregisterServer
 * differ only in the export name they pass.
 */
#include "complus/ServerRegistration.h"

#include <string>

#include "automation/ErrorRecord.h"
#include "complus/Library.h"
#include "complus/ServerExports.h"

namespace complus {
namespace {

void RunExport(const std::filesystem::path& library, const char* exportName) {
    // A relative path such as "lib/../srv.so" becomes one absolute form under the current
    // directory, and that exact string is what the server writes.
    const std::string path = std::filesystem::absolute(library).lexically_normal().string();
    const auto fail = [&](const std::string& problem) {
        throw automation::ComError(automation::REGDB_E_CLASSNOTREG, "complus.RegisterServer",
                                   "Library \"" + path + "\" " + problem);
    };
    const Library loaded(path);
    if (!loaded.Loaded()) fail("could not be loaded: " + loaded.Error());
    // Both exports share one signature, so the register function type serves for either name.
    const auto entry = loaded.Export<DllRegisterServerFn>(exportName);
    if (entry == nullptr) fail(std::string("does not export ") + exportName);

    const automation::ErrorRecordGuard keepCallersError;
    // Clearing first means a nonzero Number below was set by the export itself.
    automation::ErrorRecord::Current().Clear();
    const automation::HRESULT status = entry(path.c_str());
    // Any nonnegative status, S_FALSE included, counts as success.
    if (status >= 0) return;
    const automation::ErrorRecord& record = automation::ErrorRecord::Current();
    if (record.Number != 0) throw automation::ComError(record.Number, record.Source, record.Description);
    throw automation::ComError(status, "complus.RegisterServer",
                               std::string(exportName) + " of \"" + path + "\" failed");
}

}  // namespace

void RegisterServer(const std::filesystem::path& library) {
    RunExport(library, "DllRegisterServer");
}

void UnregisterServer(const std::filesystem::path& library) {
    RunExport(library, "DllUnregisterServer");
}

}  // namespace complus
