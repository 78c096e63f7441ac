// carditem-regsvr: registers an in-process server in the registration file, or with -u removes it.
// Every failure ends in the command line's JSON error on stderr and status 1.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "automation/ComError.h"
#include "complus/RegistrationFile.h"
#include "complus/ServerRegistration.h"

namespace {

// {"error": {"number": N, "status": "0x800A0005", "source": "…", "description": "…"}}
std::string ErrorJson(const automation::ComError& error) {
    // Sixteen bytes hold "0x", eight hex digits and the NUL; the cast to unsigned 32-bit makes a
    // negative status such as -1 print as 0xFFFFFFFF.
    char status[16];
    std::snprintf(status, sizeof status, "0x%08X", static_cast<std::uint32_t>(error.Status()));
    const nlohmann::ordered_json json = {{"error",
                                          {{"number", error.Number()},
                                           {"status", status},
                                           {"source", error.Source()},
                                           {"description", error.Description()}}}};
    // The replace handler turns invalid UTF-8 in a library's message into U+FFFD rather than
    // throwing while reporting an error.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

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

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Only a help request exits with CLI11's own text; any other bad command line becomes
        // E_INVALIDARG JSON.
        if (e.get_exit_code() == 0) return app.exit(e);
        std::cerr << ErrorJson(automation::ComError(automation::E_INVALIDARG, "carditem-regsvr", e.what()))
                  << '\n';
        return 1;
    }

    // The prefix is built before the attempt so that every handler below can prepend it, e.g.
    // "DllRegisterServer failed for ./lib.so: ".
    const std::string failed = std::string(unregister ? "DllUnregisterServer" : "DllRegisterServer") +
                               " failed for " + library + ": ";
    try {
        if (unregister)
            complus::UnregisterServer(library);
        else
            complus::RegisterServer(library);
        // Names the registration file actually used, which is why RegistryPath is queried only
        // after success.
        if (!quiet)
            std::printf("%s %s in %s\n", unregister ? "Unregistered" : "Registered", library.c_str(),
                        complus::RegistryPath().c_str());
        return 0;
    } catch (const automation::ComError& e) {
        // Keeps the library's own error number and source, and only prefixes the description.
        std::cerr << ErrorJson(automation::ComError(e.Number(), e.Source(), failed + e.Description()))
                  << '\n';
    } catch (const std::exception& e) {
        std::cerr << ErrorJson(automation::ComError(automation::E_FAIL, "carditem-regsvr", failed + e.what()))
                  << '\n';
    } catch (...) {
        // Catches throws that are not std::exception, so no failure escapes without the JSON error
        // and status 1.
        std::cerr << ErrorJson(automation::ComError(automation::E_FAIL, "carditem-regsvr",
                                                    failed + "unknown failure"))
                  << '\n';
    }
    return 1;
}
