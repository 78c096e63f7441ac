/*
 * Helpers for rounding numbers and currency amounts, counting, splitting and quoting text,
 * counting whole years between dates, and reading the number at the start of a text. RoundCurrency
 * rounds halves to even on the currency's four-decimal integer. RoundDecimal goes through a
 * currency conversion and falls back to RoundHalfEven on Decimal when the scaled value does not
 * fit. A negative number of places always raises errInvalidProcedureCall with an empty source.
 */
#include "ledger/TextNumberDate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "automation/ChangeType.h"
#include "automation/ComError.h"
#include "ledger/NumberFormat.h"
#include "ledger/UnicodeText.h"
#include "services/Texts.h"

namespace dozud {

using automation::ComError;
using automation::Currency;
using automation::Variant;

namespace {

[[noreturn]] void InvalidCall(std::string description) {
    throw ComError(automation::errInvalidProcedureCall, {}, std::move(description));
}

void CheckPlaces(std::int32_t decimals) {
    if (decimals < 0) InvalidCall("Invalid procedure call: " + std::to_string(decimals) + " decimal places");
}

// `x` rounded to `decimals` places, halves to the even neighbour, on the 15 significant digits
// that automation gives a double.
double RoundHalfEven(double x, std::int32_t decimals) {
    // More places than Decimal holds leave x as it is.
    if (decimals > automation::Decimal::kMaxScale) return x;
    const auto exact = automation::Decimal::FromDouble(x);
    return exact ? exact->Rounded(decimals).ToDouble() : x;  // beyond 96 bits: no fraction left
}

std::string Trimmed(std::string_view text) {
    std::string out(text);
    StripSpaces(out, true);
    StripSpaces(out, false);
    return out;
}

automation::Date YearStep(int year, int month, int day) {
    const auto date = automation::Date::FromParts({year, month, day});
    if (!date)
        InvalidCall("Invalid procedure call: the year " + std::to_string(year) + " is outside 100..9999");
    return *date;
}

}  // namespace

Currency RoundCurrency(Currency value, std::int32_t decimals) {
    CheckPlaces(decimals);
    // Currency keeps four decimals, so four or more places change nothing.
    if (decimals >= 4) return value;
    std::int64_t unit = 1;
    for (std::int32_t i = decimals; i < 4; ++i) unit *= 10;
    std::int64_t whole = value.scaled / unit;
    const std::int64_t rest = value.scaled % unit;  // carries the sign of the value
    const std::int64_t twice = 2 * (rest < 0 ? -rest : rest);
    // With 1.2350 (scaled 12350) and 2 places: unit is 100, whole 123, rest 50, and twice equals
    // unit with whole odd, so the result is 1.24. With 1.2250, whole 122 is even and stays 1.22.
    // With -1.2350, whole -123 is odd, so the result is -1.24.
    if (twice > unit || (twice == unit && whole % 2 != 0)) whole += rest < 0 ? -1 : 1;
    return Currency::FromScaled(whole * unit);
}

double RoundDecimal(double x, std::int32_t decimals) {
    CheckPlaces(decimals);
    // 10 to the 10th does not fit an int32 power, so 10 or more places go straight to Decimal.
    if (decimals >= 10) return RoundHalfEven(x, decimals);
    std::int32_t power = 1;
    for (std::int32_t i = 0; i < decimals; ++i) power *= 10;
    Currency product;
    try {
        // The conversion to Currency's four places absorbs binary noise such as
        // 234.49999999999997; a product beyond the Currency range throws and goes to RoundHalfEven
        // instead.
        product = automation::ChangeType(Variant(x * power), automation::VT_CY).Get<Currency>();
    } catch (const ComError&) {
        return RoundHalfEven(x, decimals);
    }
    // Add a half away from zero and cut the fraction; a negative exact half then goes back up.
    const std::int64_t half = Currency::kScale / 2;
    std::int64_t whole = product.scaled / Currency::kScale;
    const std::int64_t rest = product.scaled % Currency::kScale;  // carries the sign of the product
    // With 2.345 and 2 places: product 234.5, whole 234, rest exactly half, so the result is
    // 235/100 = 2.35. With -2.345, -rest is not above half, so the result stays -2.34.
    if (x > 0 && rest >= half) ++whole;
    if (x < 0 && -rest > half) --whole;
    return static_cast<double>(whole) / power;
}

double RoundValue(const Variant& value, std::int32_t decimals) {
    return RoundDecimal(value.ToDouble(), decimals);
}

bool ChangesAsText(double x) {
    // True when reading x back from its text form gives a different number.
    return LeadingNumber(automation::FormatDouble(x)) != x;
}

Variant FormatToCurrency(const Variant& value, std::string_view pattern) {
    const std::string text = Trimmed(FormatNumber(value, pattern));
    // An empty formatted text gives an int16 0, not a Currency.
    if (text.empty()) return Variant(std::int16_t{0});
    return automation::ChangeType(Variant(text), automation::VT_CY);
}

std::int32_t CountText(std::string_view text, std::string_view search) {
    // Both texts are folded first, so the comparison ignores what the folding removes; an empty
    // search counts 0.
    const std::u32string sought = FoldedCharacters(search);
    if (sought.empty()) return 0;
    const std::u32string folded = FoldedCharacters(text);
    std::int32_t count = 0;
    // The next search starts one character on, so overlaps count: "aa" occurs twice in "aaa".
    for (auto at = folded.find(sought); at != std::u32string::npos; at = folded.find(sought, at + 1)) ++count;
    return count;
}

std::int32_t CountChar(std::string_view text, std::string_view c) {
    const std::u32string character = Characters(c);
    // c must be exactly one character, whatever its byte length; counts are of characters, not
    // bytes.
    if (character.size() != 1) return 0;
    const std::u32string characters = Characters(text);
    return static_cast<std::int32_t>(std::count(characters.begin(), characters.end(), character.front()));
}

std::string EscapeQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        // Doubles each single quote for an SQL string literal: O'Neil becomes O''Neil.
        if (c == '\'') out += '\'';
    }
    return out;
}

automation::Ref<automation::ValueList> SplitList(std::string_view text, const Variant& separator) {
    const std::string mark = separator.ToString();
    auto list = automation::ValueList::New();
    std::string rest = Trimmed(text);
    if (!mark.empty()) {
        // Pieces are trimmed, and empty middle pieces are kept: "a,,b" gives "a", "", "b". A
        // trailing separator adds no empty item, and an empty mark leaves the trimmed text as a
        // single item.
        for (auto at = rest.find(mark); at != std::string::npos; at = rest.find(mark)) {
            list->Add(Variant(Trimmed(std::string_view(rest).substr(0, at))));
            rest = Trimmed(std::string_view(rest).substr(at + mark.size()));
        }
    }
    if (!rest.empty()) list->Add(Variant(std::move(rest)));
    return list;
}

std::int32_t YearsBetween(automation::Date a, automation::Date b) {
    const auto start = a.ToParts();
    std::int32_t steps = 0;
    automation::Date reached = a;
    if (b.serial < a.serial) {
        while (b.serial < reached.serial) reached = YearStep(start.year - ++steps, start.month, start.day);
        return -steps;
    }
    while (b.serial > reached.serial) reached = YearStep(start.year + ++steps, start.month, start.day);
    // Forward, an overshoot takes back one step: from 2020-06-15, b 2023-06-14 gives 2 and b
    // 2023-06-15 gives 3; equal dates give 0.
    return reached.serial > b.serial ? steps - 1 : steps;
}

// Whitespace anywhere is skipped and a D exponent reads as E: " 1 2.5d3x" collects "12.5E3" and
// gives 12500. Without digits before the stop, the result is 0.
double LeadingNumber(std::string_view text) {
    std::string number;
    bool digits = false, point = false, exponent = false, exponentDigits = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c >= '0' && c <= '9') {
            (exponent ? exponentDigits : digits) = true;
        } else if ((c == '+' || c == '-') &&
                   (number.empty() || (exponent && !exponentDigits && (number.back() == 'E')))) {
        } else if (c == '.' && !point && !exponent) {
            point = true;
        } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && digits && !exponent) {
            exponent = true;
            c = 'E';
        } else {
            break;
        }
        number += c;
    }
    // strtod stops at a trailing E that has no exponent digits, so "12E" gives 12.
    return digits ? std::strtod(number.c_str(), nullptr) : 0.0;
}

}  // namespace dozud
