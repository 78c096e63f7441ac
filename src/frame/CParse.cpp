#include "frame/CParse.h"

#include "automation/ChangeType.h"
#include "automation/ComError.h"
#include "services/Texts.h"

namespace dozud {

using automation::ComError;

namespace {

constexpr std::string_view kSource = "DozUdCardItem.CParse";

// Blanks are spaces only; tabs and line breaks are ordinary characters.
std::string_view TrimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Splits `rest` at the first `delimiter`: the token is the text before it, the rest what follows.
std::string_view GetToken(std::string_view& rest, char delimiter) {
    const auto at = rest.find(delimiter);
    std::string_view token = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    return token;
}

std::string_view GetKey(std::string_view& rest) { return TrimBlanks(GetToken(rest, '=')); }

std::string_view GetValue(std::string_view& rest) {
    rest = TrimBlanks(rest);
    if (rest.empty() || rest.front() != '{') return TrimBlanks(GetToken(rest, ';'));
    rest.remove_prefix(1);
    std::string_view value = GetToken(rest, '}');
    GetToken(rest, ';');  // whatever stands between "}" and ";" is dropped
    return TrimBlanks(value);
}

}  // namespace

// A parser's end also ends the thread's text loader, so that the next call loads its texts afresh.
CParse::~CParse() { DropThreadLoader(); }

bool CParse::ParseString(std::string_view sToParse) {
    propsString_ = std::string(sToParse);
    pairs_.clear();
    std::string_view rest = propsString_;
    for (;;) {
        const std::string_view key = GetKey(rest);
        const std::string_view value = GetValue(rest);
        if (key.empty()) return true;
        if (!pairs_.emplace(std::string(key), std::string(value)).second) {
            throw ComError(automation::errKeyAlreadyExists, std::string(kSource),
                           "This key is already associated with an element of this collection: '" +
                               std::string(key) + "' occurs twice in the connection descriptor");
        }
    }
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
        const bool overflow = e.Number() == automation::DISP_E_OVERFLOW;
        throw ComError(overflow ? automation::errOverflow : automation::errTypeMismatch, std::string(kSource),
                       std::string(overflow ? "Overflow" : "Type mismatch") + ": UserID '" + text +
                           "' is not a long integer");
    }
}

bool CParse::IsIndustry() const { return automation::UpperAscii(GetProperty("AcctType")) == "GY"; }

}  // namespace dozud
