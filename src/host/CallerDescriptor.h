#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The caller as a host service reads it from the connection descriptor that every call hands on
// whole ("ConnectString={...};UserName=...;UserID=...;..."): the connection string of the suite's
// database and the user. Read by ado::ConnectionDescriptor, the reader that the component's CParse
// uses too, so that a service sees the database and the user that the component sees. A plain
// value.
struct CallerDescriptor {
    std::string ConnectString;
    std::string UserName;               // empty when the descriptor names none
    std::optional<std::string> UserID;  // as written; absent when the descriptor has no UserID

    // Reads a descriptor. Raises E_INVALIDARG with `source` when it repeats a key, is ambiguous
    // or names no connection string.
    static CallerDescriptor Parse(std::string_view descriptor, std::string_view source);

    // The user's number when UserID converts to a long as the component converts it.
    std::optional<std::int32_t> NumericUserID() const;
    // How the user is named in messages: 'name' (ID n), as far as the descriptor tells.
    std::string UserText() const;
};

}  // namespace host
