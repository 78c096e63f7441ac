/*
 * Maps ADO's own error numbers to ADO's fixed description texts and raises them as
 * automation::ComError, carrying the number, the caller's source name and that text. RaiseAdoError
 * looks up its description through AdoErrorDescription, so every number in the header's enum is
 * raised with the same text that AdoErrorDescription answers for it.
 */
#include "ado/AdoError.h"

#include <string>

#include "automation/ComError.h"

namespace ado {

// A plain switch over the numbers. Each case returns a string literal, so the view it answers
// stays valid for the life of the program.
std::string_view AdoErrorDescription(std::int32_t number) {
    switch (number) {
        case adErrInvalidArgument:
            return "Arguments are of the wrong type, are out of acceptable range, or are in conflict with "
                   "one "
                   "another.";
        case adErrNoCurrentRecord:
            return "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                   "requires a current record.";
        case adErrIllegalOperation:
            return "Operation is not allowed in this context.";
        case adErrFeatureNotAvailable:
            return "Object or provider is not capable of performing requested operation.";
        case adErrItemNotFound:
            return "Item cannot be found in the collection corresponding to the requested name or ordinal.";
        case adErrObjectInCollection:
            return "Object is already in collection. Cannot append.";
        case adErrDataConversion:
            return "Application uses a value of the wrong type for the current operation.";
        case adErrObjectClosed:
            return "Operation is not allowed when the object is closed.";
        case adErrObjectOpen:
            return "Operation is not allowed when the object is open.";
        case adErrProviderNotFound:
            return "Provider cannot be found. It may not be properly installed.";
        case adErrInvalidParamInfo:
            return "Parameter object is improperly defined. Inconsistent or incomplete information was "
                   "provided.";
        case adErrInvalidConnection:
            return "The connection cannot be used to perform this operation. It is either closed or invalid "
                   "in "
                   "this context.";
        // Any number outside the enum, such as a provider's own error, gets an empty view, and
        // RaiseAdoError then throws with an empty description.
        default:
            return {};
    }
}

void RaiseAdoError(std::int32_t number, std::string_view source) {
    // The throw is the only way out, as the header's [[noreturn]] promises. The source and
    // description are copied into std::string before the throw.
    throw automation::ComError(number, std::string(source), std::string(AdoErrorDescription(number)));
}

}  // namespace ado
