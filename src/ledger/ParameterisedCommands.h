#pragma once
#include <cstdint>
#include <string>

#include "automation/Variant.h"

namespace ado {
class Command;
class Connection;
class Recordset;
}  // namespace ado

namespace dozud {

// SQL text whose `?` marks take positional values described as small arrays: a parameter
// description is a three-item array (indexes 0..2) of data type (an ADO DataTypeEnum), size and
// value; a list of them is an array of such arrays, taken by the marks in array order. Stateless
// free functions; the ADO objects they are given belong to the caller and to its thread.

// The parameter description (type, size, value).
automation::Variant MakeParamSpec(std::int32_t type, std::int32_t size, automation::Variant value);

// Appends an unnamed input parameter to the command for every three-item element of `list`, in
// order, with that type and size (as 32-bit integers) and value, an empty text binding Null.
// Elements of another length are skipped; a `list` that is not an array binds nothing. An element
// that is not an array raises error 13 naming its index, with the current error source.
void BindParamSpecs(ado::Command& command, const automation::Variant& list);

// Runs `text` with the values of `list` on `connection`, returning no records, and answers the
// number of rows it changed. ADO's errors pass on.
std::int32_t ExecParamCommand(const std::string& text, const automation::Variant& list,
                              const automation::Ref<ado::Connection>& connection);

// The rows of `text` with the values of `list`, read on `connection` into a client-side,
// forward-only, read-only recordset that is disconnected before it is returned (the caller owns
// it). ADO's errors pass on.
automation::Ref<ado::Recordset> OpenParamRecordset(const std::string& text, const automation::Variant& list,
                                                   const automation::Ref<ado::Connection>& connection);

// Removes every parameter of the command.
void ClearCommandParameters(ado::Command& command);

}  // namespace dozud
