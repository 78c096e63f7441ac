#pragma once
#include <filesystem>

namespace complus {

// Registers the in-process server at `library`: loads it and runs its DllRegisterServer with the
// library's absolute path, which the server writes into its entries of the registration file.
// Raises REGDB_E_CLASSNOTREG naming the library when it does not load or lacks the export, and
// the server's own error when registration fails. The calling thread's error record is left as
// it was found.
void RegisterServer(const std::filesystem::path& library);

// The same with DllUnregisterServer: removes the server's classes from the registration file.
void UnregisterServer(const std::filesystem::path& library);

}  // namespace complus
