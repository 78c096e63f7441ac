#pragma once
#include <cstdint>

namespace automation {

// Automation type codes, numbered as OLE Automation numbers them.
enum VarType : std::uint16_t {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_DECIMAL = 14,
    VT_UI1 = 17,
    VT_I8 = 20,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

// `VT_ARRAY|VT_UI1`, the byte array, and `VT_ARRAY|VT_VARIANT`, the array of values.
inline constexpr std::uint16_t VT_BYTE_ARRAY = VT_ARRAY | VT_UI1;        // 8209
inline constexpr std::uint16_t VT_VARIANT_ARRAY = VT_ARRAY | VT_VARIANT;  // 8204

// The automation boolean: true is -1.
inline constexpr std::int16_t VARIANT_TRUE = -1;
inline constexpr std::int16_t VARIANT_FALSE = 0;

}  // namespace automation
