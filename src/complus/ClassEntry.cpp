/*
 * Maps the transaction and threading enums to and from their registration-file names through two
 * fixed tables. It also checks class entries: whether one answers to a ProgID or class id, whether
 * a text has the braced class-id shape, and whether an entry has the fields a registered class
 * needs.
 */
#include "complus/ClassEntry.h"

#include <array>
#include <cctype>
#include <utility>

#include "automation/ComError.h"
#include "automation/NoCase.h"

namespace complus {
namespace {

constexpr std::array<std::pair<TransactionAttribute, std::string_view>, 5> kTransactionNames{{
    {TransactionAttribute::None, "None"},
    {TransactionAttribute::NotSupported, "NotSupported"},
    {TransactionAttribute::Supported, "Supported"},
    {TransactionAttribute::Required, "Required"},
    {TransactionAttribute::RequiresNew, "RequiresNew"},
}};

constexpr std::array<std::pair<ThreadingModel, std::string_view>, 4> kThreadingNames{{
    {ThreadingModel::Apartment, "Apartment"},
    {ThreadingModel::Free, "Free"},
    {ThreadingModel::Both, "Both"},
    {ThreadingModel::Neutral, "Neutral"},
}};

template <class Enum, std::size_t N>
std::string_view NameOf(const std::array<std::pair<Enum, std::string_view>, N>& names, Enum value) {
    // A value missing from the table yields an empty view.
    for (const auto& [v, name] : names)
        if (v == value) return name;
    return {};
}

template <class Enum, std::size_t N>
Enum Parse(const std::array<std::pair<Enum, std::string_view>, N>& names, std::string_view text,
           std::string_view what) {
    for (const auto& [v, name] : names)
        if (automation::EqualsNoCase(name, text)) return v;
    std::string known;
    // The error lists every known name in table order, separated by commas, e.g. "None,
    // NotSupported, Supported, Required, RequiresNew".
    for (const auto& [v, name] : names) known += (known.empty() ? "" : ", ") + std::string(name);
    throw automation::ComError(
        automation::E_INVALIDARG, "complus.ClassEntry",
        "Unknown " + std::string(what) + " \"" + std::string(text) + "\" (expected one of " + known + ")");
}

[[noreturn]] void Invalid(const ClassEntry& entry, const std::string& problem) {
    throw automation::ComError(automation::E_INVALIDARG, "complus.ClassEntry",
                               "Class entry \"" + entry.progId + "\": " + problem);
}

}  // namespace

std::string_view ToString(TransactionAttribute attribute) {
    return NameOf(kTransactionNames, attribute);
}
std::string_view ToString(ThreadingModel model) {
    return NameOf(kThreadingNames, model);
}

TransactionAttribute ParseTransactionAttribute(std::string_view text) {
    return Parse(kTransactionNames, text, "transaction attribute");
}

ThreadingModel ParseThreadingModel(std::string_view text) {
    return Parse(kThreadingNames, text, "threading model");
}

bool Answers(const ClassEntry& entry, std::string_view progIdOrClassId) {
    return automation::EqualsNoCase(entry.progId, progIdOrClassId) ||
           automation::EqualsNoCase(entry.clsid, progIdOrClassId);
}

bool IsClassId(std::string_view text) {
    // {8-4-4-4-12} hexadecimal digits.
    constexpr std::string_view kShape = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    // The shape is 38 characters: braces, dashes at fixed places and hexadecimal digits elsewhere,
    // in either case.
    if (text.size() != kShape.size()) return false;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        // Each 'x' position accepts any hexadecimal digit; every other position must match the
        // shape's character exactly.
        const bool ok =
            kShape[i] == 'x' ? std::isxdigit(static_cast<unsigned char>(text[i])) != 0 : text[i] == kShape[i];
        if (!ok) return false;
    }
    return true;
}

void Validate(const ClassEntry& entry) {
    // Checks run in order and the first failure raises, so an empty ProgID is reported even when
    // the class id is bad too.
    if (entry.progId.empty()) Invalid(entry, "the ProgID is empty");
    for (char c : entry.progId)
        if (std::isspace(static_cast<unsigned char>(c))) Invalid(entry, "the ProgID contains a blank");
    if (!IsClassId(entry.clsid)) Invalid(entry, "the class id \"" + entry.clsid + "\" is not a braced GUID");
    // An absolute path here means one that begins with '/'.
    if (entry.library.empty() || entry.library.front() != '/')
        Invalid(entry, "the library path \"" + entry.library + "\" is not absolute");
}

}  // namespace complus
