#pragma once
#include <string>
#include <string_view>

#include "automation/Variant.h"

namespace dozud {

// Writes a value with a number-format pattern, in the invariant forms ("." decimal point, ","
// thousands separator). Stateless; any thread.
//
// A pattern has up to four sections separated by ";": positive (and the default for the others),
// negative (written without its minus sign), zero, and Null. In a section:
// - "0" a digit, zero when there is none; "#" a digit, nothing when there is none. Integer digits
//   beyond the placeholders go where the first one stands; fraction digits are rounded, halves
//   away from zero, and the "#" ones at the end drop their zeros;
// - "." the decimal point; "," between integer placeholders groups the thousands, right before
//   the point (or the end of the digits) divides by 1000 per comma;
// - "%" multiplies by 100 and is written; "E+", "E-", "e+", "e-" followed by placeholders give
//   the exponent form ("+" writes the sign of every exponent, "-" only a negative one);
// - "\x" writes x; text between double quotes is written as it stands; anything else is written.
// The names "General Number", "Fixed", "Standard", "Percent" and "Scientific" (any case) stand for
// the plain text of the number, "0.00", "#,##0.00", "0.00%" and "0.00E+00"; an empty pattern for
// the plain text. Null gives the Null section or ""; a text that is not a number comes back as it
// stands; Empty counts as 0. An object or another value that is no number raises the conversion's
// type mismatch.
std::string FormatNumber(const automation::Variant& value, std::string_view pattern);

}  // namespace dozud
