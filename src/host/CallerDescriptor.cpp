#include "host/CallerDescriptor.h"

#include <charconv>

#include "ado/ConnectionString.h"
#include "automation/ComError.h"

namespace host {

CallerDescriptor CallerDescriptor::Parse(std::string_view descriptor, std::string_view source) {
    std::optional<ado::ConnectionString> pairs;
    try {
        pairs = ado::ConnectionString::Parse(descriptor);
    } catch (const automation::ComError& e) {
        throw automation::ComError(automation::E_INVALIDARG, std::string(source),
                                   "The connection descriptor is malformed: " + e.Description());
    }
    CallerDescriptor caller;
    caller.ConnectString = pairs->Value("ConnectString");
    if (caller.ConnectString.empty())
        throw automation::ComError(automation::E_INVALIDARG, std::string(source),
                                   "The connection descriptor names no ConnectString");
    caller.UserName = pairs->Value("UserName");
    caller.UserID = pairs->Find("UserID");
    return caller;
}

std::optional<std::int32_t> CallerDescriptor::NumericUserID() const {
    if (!UserID || UserID->empty()) return std::nullopt;
    std::int32_t value = 0;
    const char* end = UserID->data() + UserID->size();
    const auto [ptr, ec] = std::from_chars(UserID->data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string CallerDescriptor::UserText() const {
    std::string text = "'" + UserName + "'";
    if (UserID) text += " (ID " + *UserID + ")";
    return text;
}

}  // namespace host
