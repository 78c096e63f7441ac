/*
 * Parses a call's connection descriptor into a key table that ignores case, and answers typed
 * lookups from it. ParseString must run first; each getter goes through GetProperty, which raises
 * error 5 naming the missing key. UserID converts its text by Automation rules and maps failures
 * to overflow or type-mismatch errors.
 */
#include "frame/CParse.h"

#include "ado/ConnectionDescriptor.h"
#include "automation/ChangeType.h"
#include "automation/ComError.h"
#include "services/Texts.h"

namespace dozud {

using automation::ComError;

namespace {

constexpr std::string_view kSource = "DozUdCardItem.CParse";

}  // namespace

// A parser's end also ends the thread's text loader, so that the next call loads its texts afresh.
CParse::~CParse() {
    DropThreadLoader();
}

bool CParse::ParseString(std::string_view sToParse) {
    propsString_ = std::string(sToParse);
    // The table is cleared before reading, so a failed parse leaves no pairs rather than those of
    // an earlier descriptor, while propsString_ already holds the new text.
    pairs_.clear();
    try {
        const ado::ConnectionDescriptor descriptor = ado::ConnectionDescriptor::Read(propsString_);
        for (const auto& [key, value] : descriptor.Pairs()) pairs_.emplace(key, value);
    } catch (const ado::DescriptorError& e) {
        // Only a repeated key gets its own error, naming the key; every other reader failure
        // becomes error 5 with the reader's message appended.
        if (e.What() == ado::DescriptorError::Kind::RepeatedKey)
            throw ComError(automation::errKeyAlreadyExists, std::string(kSource),
                           "This key is already associated with an element of this collection: '" + e.Key() +
                               "' occurs twice in the connection descriptor");
        throw ComError(automation::errInvalidProcedureCall, std::string(kSource),
                       std::string("Invalid procedure call or argument. ") + e.what());
    }
    return true;
}

std::string CParse::GetProperty(std::string_view sPropName) const {
    auto it = pairs_.find(sPropName);
    if (it == pairs_.end()) {
        throw ComError(automation::errInvalidProcedureCall, std::string(kSource),
                       "Invalid procedure call or argument: the connection descriptor has no '" +
                           std::string(sPropName) + "'");
    }
    return it->second;
}

std::int32_t CParse::UserID() const {
    const std::string text = GetProperty("UserID");
    try {
        return automation::ChangeType(automation::Variant(text), automation::VT_I4).Get<std::int32_t>();
    } catch (const ComError& e) {
        // Overflow, as for "3000000000", which is beyond the 32-bit range, keeps its kind; any
        // other failure, such as "abc", becomes a type mismatch.
        const bool overflow = e.Number() == automation::DISP_E_OVERFLOW;
        throw ComError(overflow ? automation::errOverflow : automation::errTypeMismatch, std::string(kSource),
                       std::string(overflow ? "Overflow" : "Type mismatch") + ": UserID '" + text +
                           "' is not a long integer");
    }
}

bool CParse::IsIndustry() const {
    // Upper-casing makes the match ignore case, so "gy" and "Gy" count too.
    return automation::UpperAscii(GetProperty("AcctType")) == "GY";
}

}  // namespace dozud
