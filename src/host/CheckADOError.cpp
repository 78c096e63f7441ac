/*
 * Classifies one ADO error record as a failure or a message. The check is exposed by name through
 * a dispatch table that is built once per process.
 */
#include "host/CheckADOError.h"

#include "automation/ComError.h"

namespace host {

using automation::Args;
using automation::Variant;

bool CheckADOError::IsError(const Variant& error) const {
    const automation::ObjectRef record = error.IsObject() ? error.AsObject() : nullptr;
    if (!record)
        throw automation::ComError(automation::DISP_E_TYPEMISMATCH, "RIRerurAzeruz.CheckADOError",
                                   "IsError takes an ADO Error object");
    // A number of 0 makes the record a message whatever its SQL state.
    if (record->GetProperty("Number").ToInt32() == 0) return false;
    const std::string state = record->GetProperty("SQLState").ToString();
    // For example, SQLState "01000" is a message and "42S02" is an error.
    return !(state.starts_with("00") || state.starts_with("01"));
}

const automation::DispatchTable& CheckADOError::Dispatch() const {
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        t.Method<CheckADOError>("IsError", {{"Error"}},
                                [](CheckADOError& self, Args& a) { return Variant(self.IsError(a[0])); });
        return t;
    }();
    return table;
}

}  // namespace host
