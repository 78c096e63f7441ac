/*
 * Maps an automation error number to the HTTP status of the answer that carries it.
 */
#include "server/ErrorStatus.h"

namespace server {

using namespace automation;

int HttpStatusOf(const ComError& error) {
    const std::int32_t number = error.Number();
    switch (number) {
        case DISP_E_BADPARAMCOUNT:
        case DISP_E_PARAMNOTFOUND:
        case DISP_E_TYPEMISMATCH:
        case DISP_E_OVERFLOW:
        case DISP_E_BADVARTYPE:
        case errTypeMismatch:
            return 400;
        case E_ACCESSDENIED:
            return 403;
        case DISP_E_UNKNOWNNAME:
        case DISP_E_MEMBERNOTFOUND:
            return 404;
        // These two are matched before the range test, so 5 and -1 give 422 by themselves.
        case 5:
        case -1:
            return 422;
        default:
            break;
    }
    // The number is cast to unsigned so the range compares as written: 0x80044041 is negative as
    // int32_t but lies between the bounds as uint32_t, giving 422.
    const auto status = static_cast<std::uint32_t>(number);
    if (status >= 0x80044040u && status <= 0x80044046u) return 422;
    return 500;
}

}  // namespace server
