#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/Currency.h"
#include "automation/Date.h"
#include "automation/ValueList.h"
#include "automation/Variant.h"

namespace dozud {

// Plain helpers of the ledger routines for amounts, texts and dates. No database, no state: any
// thread.

// The amount rounded to `decimals` places (0..4; more leave it as it is), a half going to the
// even neighbour: 2.125 to 2 places gives 2.12. Negative places raise error 5.
automation::Currency RoundCurrency(automation::Currency value, std::int32_t decimals);

// `x` rounded to `decimals` places with every exact half going up (toward positive infinity):
// 2.5 gives 3, -2.5 gives -2, 2.345 to 2 places 2.35. The halfway test is made on x times
// 10^decimals kept to four places; when that product leaves the currency range or decimals is 10
// or more, x is rounded with halves to the even neighbour instead. Negative places raise error 5.
double RoundDecimal(double x, std::int32_t decimals);
// RoundDecimal of the value read as a double (its conversion errors pass on).
double RoundValue(const automation::Variant& value, std::int32_t decimals);

// True when `x` written as automation writes a double (15 significant digits) and read back does
// not give x again, so that its text would change it.
bool ChangesAsText(double x);

// The number at the start of a text as a reader that knows only "." as the decimal point takes
// it: blanks are skipped anywhere, reading stops at the first character that cannot continue the
// number (so "1 (closed)" reads 1), and nothing readable gives 0.
double LeadingNumber(std::string_view text);

// The value written with a number-format pattern (see FormatNumber) and trimmed: as a currency
// value, or the integer 0 when the text is empty. A text that no currency reads raises the
// conversion's type mismatch, one beyond the range its overflow.
automation::Variant FormatToCurrency(const automation::Variant& value, std::string_view pattern);

// How often `search` occurs in `text`, characters compared without regard to case in all of
// Unicode (UnicodeText: "ÄÄ" holds "ä" twice), overlapping occurrences included ("aa" occurs 3
// times in "aaaa"). An empty search text occurs 0 times.
std::int32_t CountText(std::string_view text, std::string_view search);

// How many characters of `text` are the one character `c` (exact comparison); 0 when `c` is not
// exactly one character (UnicodeText's characters).
std::int32_t CountChar(std::string_view text, std::string_view c);

// The text with every apostrophe doubled, for writing it into an SQL literal between apostrophes.
std::string EscapeQuotes(std::string_view text);

// The pieces of a separated list, each trimmed of its spaces, in order at indexes 1..n: "a, b,,c"
// with "," gives "a", "b", "", "c". A separator at the end adds no empty piece; an empty separator
// gives the trimmed text as the one piece; an empty text gives an empty list. The separator is
// read as text (its conversion errors pass on).
automation::Ref<automation::ValueList> SplitList(std::string_view text, const automation::Variant& separator);

// The whole years from `a` to `b`, counted in steps of a year from a's month and day (a 29
// February lands on 1 March in common years): positive when b is after a, less one when the last
// step passes b; negative when b is before a, as many steps back as it takes to reach b or pass
// it. A step beyond the year 9999 or before 100 raises error 5.
std::int32_t YearsBetween(automation::Date a, automation::Date b);

}  // namespace dozud
