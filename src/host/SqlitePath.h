#pragma once
#include <filesystem>
#include <string_view>

namespace host {

// The database file that a connection string of the SQLite provider names ("Provider=SQLite;
// Data Source=PATH"; a string without Provider means SQLite too). Raises E_INVALIDARG with
// `source` for another provider, a missing Data Source, or an in-memory database, which the host's
// file-based work (creation, counters) cannot serve.
std::filesystem::path SqliteDatabasePath(std::string_view connectString, std::string_view source);

}  // namespace host
