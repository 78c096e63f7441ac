#pragma once
#include <cstdint>
#include <string_view>

namespace ado {

// ADO's own error numbers. Raised as automation::ComError with the number (so the status is
// 0x800A0000 + number), the object's source name ("ADODB.Recordset", ...) and ADO's text.
enum AdoErrorNumber : std::int32_t {
    adErrInvalidArgument = 3001,
    adErrNoCurrentRecord = 3021,
    adErrIllegalOperation = 3219,
    adErrFeatureNotAvailable = 3251,
    adErrItemNotFound = 3265,
    adErrObjectInCollection = 3367,
    adErrDataConversion = 3421,
    adErrObjectClosed = 3704,
    adErrObjectOpen = 3705,
    adErrProviderNotFound = 3706,
    adErrInvalidParamInfo = 3708,
    adErrInvalidConnection = 3709,
};

// ADO's description of one of the numbers above.
std::string_view AdoErrorDescription(std::int32_t number);

// Raises one of ADO's own errors. `source` is the object's source name, such as "ADODB.Recordset".
[[noreturn]] void RaiseAdoError(std::int32_t number, std::string_view source);

}  // namespace ado
