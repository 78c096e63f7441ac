#pragma once
#include <cstdint>
#include <string_view>

#include "automation/Variant.h"

namespace dozud {

// The source of every error that CheckVariant raises.
inline constexpr std::string_view kCheckVariantSource = "DURER.Globals.CheckVariant";

// The automation type that values of a column of an ADO data type take before they are bound:
// VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BOOL and VT_UI1 for the plain kinds, VT_BSTR for
// decimal, numeric, bigint, GUID and the char/varchar family (those travel as text), the byte array
// (VT_ARRAY|VT_UI1) for the binary kinds, and 0 for every other type (adWChar and adLongVarWChar
// among them).
std::uint16_t VarTypeOfDataType(std::int32_t DataType);

// Checks one column value and normalises it in place; `Variable` names the column in messages.
//  - Null or Empty: errFieldRequired when `Required`, else the value becomes Null.
//  - Converted to `VarType` (when its type differs) with the automation conversion rules: a type
//    mismatch raises errTypeMismatch, an overflow errOverflow, any other failure its own status.
//    A `VarType` of 0 (a column type the builder has no kind for) leaves the value as it is.
//  - Text: the empty text is a missing value (errFieldRequired when `Required`, else it stays "");
//    text whose storage length exceeds a positive `Size` raises errValueTooLong.
//  - Byte array: no bytes is a missing value as above; more bytes than a positive `Size` raises
//    errValueTooLong.
// Every error has source kCheckVariantSource and the description "Variable ='<name>'" (errValueTooLong
// adds " Value = " and the value as text; bytes as 0x and two hex digits each).
void CheckVariant(std::string_view Variable, automation::Variant& Value, std::uint16_t VarType,
                  std::int32_t Size, bool Required);

}  // namespace dozud
