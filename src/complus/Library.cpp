/*
 * Loads a library at construction, keeping dlerror's text on failure, and closes it in the
 * destructor. OwnSymbol narrows dlsym's result to definitions in the library itself.
 */
#include "complus/Library.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace complus {

Library::Library(std::string path) : path_(std::move(path)) {
    handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* error = ::dlerror();
        error_ = error != nullptr ? error : "unknown dlopen error";
    }
}

Library::~Library() {
    if (handle_ != nullptr) ::dlclose(handle_);
}

void* Library::OwnSymbol(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    void* symbol = ::dlsym(handle_, name);
    if (symbol == nullptr) return nullptr;
    // dlsym also searches the library's dependencies; keep only a definition of the library itself.
    const link_map* self = nullptr;
    Dl_info info{};
    // Compares the file dladdr reports for the symbol with this handle's link map name; a symbol
    // from a dependency lives in another file and yields null, as does any failure of dlinfo or
    // dladdr.
    if (::dlinfo(handle_, RTLD_DI_LINKMAP, &self) != 0 || ::dladdr(symbol, &info) == 0) return nullptr;
    return info.dli_fname != nullptr && std::strcmp(info.dli_fname, self->l_name) == 0 ? symbol : nullptr;
}

}  // namespace complus
