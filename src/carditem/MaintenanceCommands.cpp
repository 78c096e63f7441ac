/*
 * Helpers that the maintenance methods use to build parameterised text commands and to turn caller
 * values into checked numbers or raised errors. A caller makes a command with NewTextCommand and
 * binds each `?` in order with AppendInput. Any number that goes into the statement text passes
 * through WholeNumber first, and refusals leave through RaiseBusinessError.
 */
#include "carditem/MaintenanceCommands.h"

#include <algorithm>

#include "ado/Connection.h"
#include "ado/Parameters.h"
#include "frame/ErrorNumbers.h"

namespace dozud {

using automation::ComError;
using automation::Variant;

automation::Ref<ado::Command> NewTextCommand(const automation::Ref<ado::Connection>& connection) {
    auto command = ado::Command::New();
    command->SetActiveConnection(Variant(connection));
    command->SetCommandType(ado::adCmdText);
    return command;
}

void AppendInput(ado::Command& command, ado::DataTypeEnum type, const Variant& value) {
    // A text or byte array is sized to its bytes (at least 1), anything else by its type.
    std::size_t size = 0;
    // An empty string still gets size 1 and "abc" gets 3; a value that is neither text nor bytes
    // keeps size 0.
    if (value.IsString()) size = std::max<std::size_t>(value.Get<std::string>().size(), 1);
    if (value.Holds<automation::ByteArray>())
        size = std::max<std::size_t>(value.Get<automation::ByteArray>().bytes.size(), 1);
    command.Parameters()->Append(Variant(
        ado::Command::CreateParameter("", type, ado::adParamInput, static_cast<std::int32_t>(size), value)));
}

std::int32_t WholeNumber(const Variant& value, std::string_view name) {
    std::string text;
    try {
        text = value.ToString();
        const std::int32_t number = value.ToInt32();
        // ToInt32 rounds; a fraction would name another row than the caller meant.
        if (value.ToDouble() == static_cast<double>(number)) return number;
    } catch (const ComError& e) {
        // The text is captured before conversion, so a value such as 3000000000 names itself in
        // the overflow message.
        if (e.Number() == automation::DISP_E_OVERFLOW)
            throw ComError(automation::errOverflow, CurrentErrorSource(),
                           "Overflow: " + std::string(name) + " '" + text + "' does not fit a long integer");
        // Any other conversion error passes through unchanged; a type mismatch falls through to
        // error 13 below, as does a fraction such as 2.5.
        if (e.Number() != automation::DISP_E_TYPEMISMATCH) throw;
    }
    throw ComError(automation::errTypeMismatch, CurrentErrorSource(),
                   "Type mismatch: " + std::string(name) + " '" + text + "' is not a whole number");
}

void RaiseBusinessError(std::string description) {
    throw ComError(errBusinessRule, CurrentErrorSource(), std::move(description));
}

}  // namespace dozud
