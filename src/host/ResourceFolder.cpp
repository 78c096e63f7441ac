/*
 * Resolves the resource folder: a non-empty environment override first, else "resources" beside
 * the shared object containing this function, else under the current directory.
 */
#include "host/ResourceFolder.h"

#include <dlfcn.h>

#include <cstdlib>

namespace host {

std::filesystem::path ResourceFolder() {
    if (const char* env = std::getenv("CARDITEM_RESOURCES"); env != nullptr && *env != '\0') return env;
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ResourceFolder), &info) != 0 && info.dli_fname != nullptr)
        return std::filesystem::absolute(info.dli_fname).parent_path() / "resources";
    return std::filesystem::current_path() / "resources";
}

}  // namespace host
