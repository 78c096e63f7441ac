#pragma once
#include <string>

#include "server/SessionStore.h"

namespace server {

// What the server knows of a data source once it has opened it: the connection string and the
// product that the provider reports.
struct OpenedSource {
    std::string name;
    std::string connectString;
    std::string dbmsName, dbmsVersion;
};

// Opens a data source once to read its product's name and version. Raises the data-access
// layer's error when the database cannot be opened.
OpenedSource OpenSource(const std::string& name, const std::string& connectString);

// The connection descriptor of one call, built only from what the server decided: the data
// source's connection string and product, the session's user, the language (already checked),
// and the peer's address for the operation log (as IP and as MachineName). Raises ComError
// E_INVALIDARG when a value cannot be written in a descriptor (a "}").
std::string BuildCallDescriptor(const OpenedSource& source, const Session& session,
                                const std::string& language, const std::string& peer);

// The language code a caller asked for, in upper case, when it is one the suite knows (CHS, CHT,
// EN); empty otherwise.
std::string KnownLanguage(const std::string& code);

}  // namespace server
