#pragma once
#include <string_view>

#include "automation/Object.h"

namespace host {

// The suite's ADO error classifier ("RIRerurAzeruz.CheckADOError"): tells the records of a
// connection's Errors that failed a statement from informational messages. A record is a message
// when its number is 0 or its SQL state is of class 00 (success) or 01 (warning: the state of
// messages raised with a severity of 10 or less); anything else is an error. Stateless; any
// thread.
class CheckADOError final : public automation::Object {
public:
    static constexpr std::string_view kProgID = "RIRerurAzeruz.CheckADOError";

    // `error` is an ADO Error object (read through its properties Number and SQLState); raises
    // DISP_E_TYPEMISMATCH for anything that is not an object.
    bool IsError(const automation::Variant& error) const;

    std::string_view TypeName() const override { return "CheckADOError"; }
    const automation::DispatchTable& Dispatch() const override;
};

}  // namespace host
