/*
 * Reads the caller's connection string and user from a connection descriptor. It turns the user id
 * into a number where possible and renders the user for messages. Reader errors and a missing
 * connection string both become E_INVALIDARG carrying the caller's source.
 */
#include "host/CallerDescriptor.h"

#include "ado/ConnectionDescriptor.h"
#include "automation/ChangeType.h"
#include "automation/ComError.h"

namespace host {

CallerDescriptor CallerDescriptor::Parse(std::string_view descriptor, std::string_view source) {
    std::optional<ado::ConnectionDescriptor> pairs;
    try {
        pairs = ado::ConnectionDescriptor::Read(descriptor);
    } catch (const ado::DescriptorError& e) {
        // Reader errors are re-raised with the caller's source, so each service reports under its
        // own name. On this path `pairs` is never dereferenced.
        throw automation::ComError(automation::E_INVALIDARG, std::string(source), e.what());
    }
    CallerDescriptor caller;
    caller.ConnectString = pairs->Find("ConnectString").value_or("");
    if (caller.ConnectString.empty())
        throw automation::ComError(automation::E_INVALIDARG, std::string(source),
                                   "The connection descriptor names no ConnectString");
    caller.UserName = pairs->Find("UserName").value_or("");
    caller.UserID = pairs->Find("UserID");
    return caller;
}

std::optional<std::int32_t> CallerDescriptor::NumericUserID() const {
    if (!UserID) return std::nullopt;
    try {
        // A UserID that does not convert (for example "abc") yields no number rather than an
        // error. LogServer then writes 0.
        return automation::ChangeType(automation::Variant(*UserID), automation::VT_I4).Get<std::int32_t>();
    } catch (const automation::ComError&) {
        return std::nullopt;
    }
}

std::string CallerDescriptor::UserText() const {
    std::string text = "'" + UserName + "'";
    // For example, UserName "admin" with UserID "7" gives 'admin' (ID 7). Without a UserID the
    // result is just 'admin'.
    if (UserID) text += " (ID " + *UserID + ")";
    return text;
}

}  // namespace host
