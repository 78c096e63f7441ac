/*
 * Maps standard run-time error numbers and automation statuses to their stock descriptions, and
 * builds ComError so that its message text is never empty. The constructor fills an empty
 * description from that table. It then derives the what() text from the description, falls back to
 * the bare number, and prefixes the source when one is given.
 */
#include "automation/ComError.h"

namespace automation {

// Small run-time numbers and full status values share the one int32 space, so a single switch
// serves both. Any other value yields an empty view, which the constructor reads as having no
// standard text.
std::string_view StandardDescription(std::int32_t number) {
    switch (number) {
        case errInvalidProcedureCall: return "Invalid procedure call or argument";
        case errOverflow: return "Overflow";
        case errSubscriptOutOfRange: return "Subscript out of range";
        case errTypeMismatch: return "Type mismatch";
        case errObjectNotSet: return "Object variable or With block variable not set";
        case errObjectDoesNotSupport: return "Object doesn't support this property or method";
        case errKeyAlreadyExists: return "This key is already associated with an element of this collection";
        case E_NOTIMPL: return "Not implemented";
        case E_NOINTERFACE: return "No such interface supported";
        case E_FAIL: return "Unspecified error";
        case E_INVALIDARG: return "The parameter is incorrect.";
        case E_ACCESSDENIED: return "Access is denied.";
        case DISP_E_UNKNOWNNAME: return "Unknown name.";
        case DISP_E_TYPEMISMATCH: return "Type mismatch.";
        case DISP_E_PARAMNOTFOUND: return "Parameter not found.";
        case DISP_E_OVERFLOW: return "Out of present range.";
        case DISP_E_BADPARAMCOUNT: return "Invalid number of parameters.";
        case DISP_E_BADINDEX: return "Invalid index.";
        case DISP_E_BADVARTYPE: return "Bad variable type.";
        case DISP_E_MEMBERNOTFOUND: return "Member not found.";
        case REGDB_E_CLASSNOTREG: return "Class not registered";
        case CO_E_CLASSSTRING: return "Invalid class string";
        default: return {};
    }
}

ComError::ComError(std::int32_t number, std::string source, std::string description, std::string helpFile,
                   std::int32_t helpContext)
    : number_(number),
      source_(std::move(source)),
      description_(std::move(description)),
      helpFile_(std::move(helpFile)),
      helpContext_(helpContext) {
    // The description is filled before what_ is built so the message can use it; only a number
    // with no table entry, such as 1000, falls back to "error 1000".
    if (description_.empty()) description_ = std::string(StandardDescription(number_));
    what_ = description_.empty() ? "error " + std::to_string(number_) : description_;
    // With source "Parser" and number 13 the message becomes "Parser: Type mismatch".
    if (!source_.empty()) what_ = source_ + ": " + what_;
}

}  // namespace automation
