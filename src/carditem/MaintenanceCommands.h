#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "ado/Command.h"
#include "ado/DataTypeEnum.h"
#include "automation/ComError.h"
#include "automation/Variant.h"
#include "frame/ErrorSource.h"

namespace ado {
class Connection;
}

namespace dozud {

// How the maintenance methods of CardItemUpdate put caller values into statements and report
// refusals: texts travel as values of the command, numbers as validated digits. Stateless free
// functions; what they make belongs to the caller, on the calling thread.

// A new text command on `connection`.
automation::Ref<ado::Command> NewTextCommand(const automation::Ref<ado::Connection>& connection);

// Binds `value` as the next `?` of `command`: an input parameter of `type`, a text or byte array
// sized to its bytes. Caller texts reach the maintenance statements only this way.
void AppendInput(ado::Command& command, ado::DataTypeEnum type, const automation::Variant& value);

// A caller's value that goes into a statement text as a number (an item's FID, a category's Fid):
// the value as a 32-bit integer, so that only digits reach the text. A value that is not a whole
// number raises error 13 (type mismatch), one beyond 32 bits error 6 (overflow), both with the
// current error source and a description naming `name` and the value.
std::int32_t WholeNumber(const automation::Variant& value, std::string_view name);

// The business error of the maintenance methods: number 5, the current error source, the message
// in the caller's language.
[[noreturn]] void RaiseBusinessError(std::string description);

// An object argument of a maintenance method; error 91 naming it when the caller passed Nothing.
template <class T>
T& GivenObject(const automation::Ref<T>& object, std::string_view name) {
    if (!object)
        throw automation::ComError(automation::errObjectNotSet, CurrentErrorSource(),
                                   "Object variable not set: '" + std::string(name) + "' is Nothing");
    return *object;
}

}  // namespace dozud
