#pragma once
#include <cstdint>
#include <string>

#include "automation/Variant.h"

namespace automation {

// Converts a value to another automation type with the rules of VariantChangeType (flags 0) in an
// invariant locale. Throws ComError DISP_E_TYPEMISMATCH when the value cannot be converted and
// DISP_E_OVERFLOW when it does not fit. Null converts only to Null (any other target is a type
// mismatch); Empty gives 0, "" or false. Integers are reached by rounding half to even.
// Currency and decimal are converted exactly, never through double.
Variant ChangeType(const Variant& value, std::uint16_t vt);

// The text of a double as automation writes it: up to 15 significant digits, no exponent for
// magnitudes in 1e-4 .. 1e15, "E+nn" form otherwise ("1E+20", "1.5E-07").
std::string FormatDouble(double v);
std::string FormatFloat(float v);  // same with 7 significant digits
// The text of a currency value: no trailing zeros, no point when integral ("12.5", "-3").
std::string FormatCurrency(Currency v);

}  // namespace automation
