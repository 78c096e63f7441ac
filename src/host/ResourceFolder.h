#pragma once
#include <filesystem>

namespace host {

// The folder of the text resources: the one named by the environment variable
// CARDITEM_RESOURCES when it is set and not empty, otherwise "resources" beside the host library
// (the build copies resources/ there). The folder need not exist; any thread.
std::filesystem::path ResourceFolder();

}  // namespace host
