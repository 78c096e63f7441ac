// carditem-regsvr: registers an in-process server in the registration file, or with -u removes it.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "automation/ComError.h"
#include "complus/RegistrationFile.h"
#include "complus/ServerRegistration.h"

int main(int argc, char** argv) {
    CLI::App app{
        "Registers an in-process server: loads LIBRARY and runs its DllRegisterServer (or, with -u, "
        "its DllUnregisterServer). The registration file is $CARDITEM_REGISTRY, or "
        "carditem-registry.json beside the runtime library."};
    bool unregister = false;
    bool quiet = false;
    std::string library;
    app.add_flag("-u,--unregister", unregister, "remove the server's classes instead of adding them");
    app.add_flag("-s,--silent", quiet, "print nothing on success");
    app.add_option("LIBRARY", library, "the in-process server (.so)")->required();
    CLI11_PARSE(app, argc, argv);

    try {
        if (unregister)
            complus::UnregisterServer(library);
        else
            complus::RegisterServer(library);
        if (!quiet)
            std::printf("%s %s in %s\n", unregister ? "Unregistered" : "Registered", library.c_str(),
                        complus::RegistryPath().c_str());
        return 0;
    } catch (const automation::ComError& e) {
        std::fprintf(stderr, "carditem-regsvr: %s failed for %s: %s (0x%08X, %s)\n",
                     unregister ? "DllUnregisterServer" : "DllRegisterServer", library.c_str(),
                     e.Description().c_str(), static_cast<unsigned>(e.Status()), e.Source().c_str());
        return 1;
    }
}
