/*
 * Converts an automation Variant to another variant type. Text is read in the invariant syntax, a
 * floating value is rounded half to even before it becomes an integer, a value out of range raises
 * DISP_E_OVERFLOW, a conversion that cannot be made raises DISP_E_TYPEMISMATCH, and an unknown
 * target raises DISP_E_BADVARTYPE. ChangeType screens the target and the source and reads an
 * object through its default member. It then hands each target to a To function, which sorts the
 * source with KindOf and reads it as an integer, a floating value, currency or a decimal. The
 * Format functions give the text forms that ToText also uses.
 */
#include "automation/ChangeType.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "automation/ComError.h"
#include "automation/NoCase.h"
#include "automation/Object.h"

namespace automation {
namespace {

// Dates lie strictly between these serials: 0100-01-01 00:00 and the end of 9999-12-31.
constexpr double kDateLowerBound = -657435.0;
constexpr double kDateUpperBound = 2958466.0;

// Because these never return, the To functions can end their switch defaults on them without a
// return statement.
[[noreturn]] void Mismatch() {
    throw ComError(DISP_E_TYPEMISMATCH);
}
[[noreturn]] void Overflow() {
    throw ComError(DISP_E_OVERFLOW);
}

// These are the only targets ChangeType accepts; the check comes before the same-type shortcut.
bool IsKnownType(std::uint16_t vt) {
    switch (vt) {
        case VT_EMPTY:
        case VT_NULL:
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_ERROR:
        case VT_BOOL:
        case VT_DECIMAL:
        case VT_UI1:
        case VT_I8:
        case VT_BYTE_ARRAY:
        case VT_VARIANT_ARRAY:
            return true;
        default:
            return false;
    }
}

// Only space, tab, carriage return and line feed count as blanks here.
std::string_view TrimBlanks(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A currency amount as the decimal it is: the scaled integer with four decimals.
Decimal DecimalOf(Currency c) {
    // FromInt64 gives scale 0, and setting scale 4 reads the same digits as ten-thousandths: a
    // scaled value of 125000 is 12.5000.
    Decimal d = Decimal::FromInt64(c.scaled);
    d.scale = 4;
    return d;
}

// The decimal's text without the trailing zeros of its fraction ("12.50" gives "12.5").
std::string DecimalText(const Decimal& d) {
    std::string text = d.ToString();
    // Only text with a decimal point is trimmed, so "1200" keeps its zeros, while "12.000" loses
    // its zeros and then the point, giving "12".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

template <class T>
std::string FloatingText(T v, int significant) {
    // Zero is answered before to_chars, which would otherwise write negative zero as "-0".
    if (v == 0) return "0";  // negative zero included
    char buffer[64];
    // General format with a precision behaves like %g: it picks fixed or scientific notation by
    // the exponent and drops trailing zeros.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, significant);
    std::string text(buffer, result.ptr);
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);  // "1E+20"
    return text;
}

// Rounds to the nearest integer, ties to the even one, whatever the floating-point mode.
double RoundHalfEven(double d) {
    // For 2.5: floor 2, rest 0.5, 2 is even, result 2. For 3.5: floor 3 is odd, result 4. For
    // -2.5: floor -3, rest 0.5, -3 is odd, result -2.
    const double floor = std::floor(d);
    const double rest = d - floor;  // exact
    if (rest > 0.5 || (rest == 0.5 && std::fmod(floor, 2.0) != 0)) return floor + 1;
    return floor;
}

// --- Reading the source ------------------------------------------------------------------

// What a source holds, as far as the numeric conversions care.
enum class Kind { Integral, Floating, Money, Exact, Text, Other };

// Empty and booleans count as integers and a date counts as its floating serial, so numeric
// targets read them as 0, -1 or 0, and the day serial.
Kind KindOf(std::uint16_t vt) {
    switch (vt) {
        case VT_EMPTY:
        case VT_I2:
        case VT_I4:
        case VT_I8:
        case VT_UI1:
        case VT_BOOL:
            return Kind::Integral;
        case VT_R4:
        case VT_R8:
        case VT_DATE:
            return Kind::Floating;
        case VT_CY:
            return Kind::Money;
        case VT_DECIMAL:
            return Kind::Exact;
        case VT_BSTR:
            return Kind::Text;
        default:
            return Kind::Other;
    }
}

// The value of an integral source: Empty is 0, a boolean -1 or 0.
std::int64_t IntegralOf(const Variant& v, std::uint16_t vt) {
    // The default serves VT_EMPTY, the other integral kind; each caller passes only a type that
    // KindOf calls integral.
    switch (vt) {
        case VT_I2:
            return v.Get<std::int16_t>();
        case VT_I4:
            return v.Get<std::int32_t>();
        case VT_I8:
            return v.Get<std::int64_t>();
        case VT_UI1:
            return v.Get<std::uint8_t>();
        case VT_BOOL:
            return v.Get<bool>() ? -1 : 0;
        default:
            return 0;
    }
}

// The value of a float, double or date source.
double FloatingOf(const Variant& v, std::uint16_t vt) {
    // The default serves VT_DATE, the other floating kind, and reads its serial.
    switch (vt) {
        case VT_R4:
            return v.Get<float>();
        case VT_R8:
            return v.Get<double>();
        default:
            return v.Get<Date>().serial;
    }
}

Decimal ParseDecimal(std::string_view text) {
    bool overflow = false;
    const auto d = Decimal::Parse(text, &overflow);
    // Decimal::Parse reports through the flag why it failed: a number too large overflows, and any
    // other failure is a mismatch.
    if (!d) overflow ? Overflow() : Mismatch();
    return *d;
}

// Text to float or double: the invariant syntax, rounded correctly by from_chars.
template <class T>
T ParseFloating(std::string_view text) {
    // The scanned parts are a sign, integer digits that may hold commas, a fraction and an
    // exponent. They are rebuilt as plain "-ddd.ddde<exp>", so "1,234.5" becomes "1234.5e"
    // followed by the exponent.
    const auto number = NumberText::Scan(text);
    if (!number) Mismatch();
    // from_chars takes plain "-ddd.ddde-nn": copy the number without separators.
    char local[128];
    std::string spill;
    // The 32 spare bytes cover the sign, a leading zero, the point, the 'e' and the exponent's
    // digits. A number too long for the 128-byte buffer spills into the heap string.
    const std::size_t need = number->integer.size() + number->fraction.size() + 32;
    char* const out = need <= sizeof local ? local : (spill.resize(need), spill.data());
    char* p = out;
    if (number->negative) *p++ = '-';
    // ".5" has no integer digits, so a 0 is written and from_chars sees "0.5".
    if (number->integer.empty()) *p++ = '0';
    for (char c : number->integer)
        if (c != ',') *p++ = c;
    if (!number->fraction.empty()) {
        *p++ = '.';
        p = std::copy(number->fraction.begin(), number->fraction.end(), p);
    }
    *p++ = 'e';
    p = std::to_chars(p, out + need, number->exponent).ptr;
    T value{};
    // from_chars reports out of range both when the value is too large and when it is too small. A
    // positive LeadingPower is taken as too large; otherwise the result is a zero with the
    // number's sign.
    if (std::from_chars(out, p, value).ec == std::errc::result_out_of_range) {
        if (number->LeadingPower() > 0) Overflow();
        return number->negative ? -T(0) : T(0);  // too small: zero
    }
    return value;
}

// --- Integer targets -----------------------------------------------------------------------

std::int64_t InRange(std::int64_t v, std::int64_t low, std::int64_t high) {
    if (v < low || v > high) Overflow();
    return v;
}

std::int64_t RoundedInRange(const std::optional<std::int64_t>& v, std::int64_t low, std::int64_t high) {
    if (!v) Overflow();
    return InRange(*v, low, high);
}

std::int64_t TextToInteger(const std::string& text, std::int64_t low, std::int64_t high) {
    // Plain integers, the common case, skip the general number syntax.
    const std::string_view trimmed = TrimBlanks(text);
    const char* first = trimmed.data();
    const char* const last = first + trimmed.size();
    // A leading '+' is skipped because from_chars takes only '-'. "+-5" and a lone "+" keep their
    // '+', fail the fast path and fall to the decimal path.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
    std::int64_t plain = 0;
    const auto result = std::from_chars(first, last, plain);
    // The whole trimmed text must be used up. "12abc" or "1.5" leaves characters over and goes to
    // ParseDecimal on the untrimmed text; there an empty ToInt64 result counts as overflow.
    if (result.ec == std::errc() && result.ptr == last) return InRange(plain, low, high);
    return RoundedInRange(ParseDecimal(text).ToInt64(), low, high);
}

std::int64_t ToInteger(const Variant& v, std::int64_t low, std::int64_t high) {
    const std::uint16_t vt = v.Type();
    switch (KindOf(vt)) {
        case Kind::Text:
            return TextToInteger(v.Get<std::string>(), low, high);
        case Kind::Integral:
            return InRange(IntegralOf(v, vt), low, high);
        case Kind::Floating: {
            // Rounding comes before the range check. For a 16-bit target, 32767.4 rounds to 32767
            // and fits, while 32767.5 rounds to 32768 and overflows.
            const double r = RoundHalfEven(FloatingOf(v, vt));
            // high + 1 is a power of two, exact as a double even for 64 bits; NaN fails both tests.
            if (!(r >= static_cast<double>(low) && r < static_cast<double>(high) + 1.0)) Overflow();
            return static_cast<std::int64_t>(r);
        }
        case Kind::Money:
            // Currency is read as its four-decimal Decimal, and if ToInt64 gives nothing the value
            // overflows.
            return RoundedInRange(DecimalOf(v.Get<Currency>()).ToInt64(), low, high);
        case Kind::Exact:
            return RoundedInRange(v.Get<Decimal>().ToInt64(), low, high);
        default:
            Mismatch();
    }
}

template <class T>
T ToIntegerOf(const Variant& v) {
    // The range is the target type's own, so the cast never narrows a value that does not fit. For
    // uint8_t the range is 0 to 255, so -1 overflows.
    return static_cast<T>(ToInteger(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// --- Other targets -------------------------------------------------------------------------

double ToDouble(const Variant& v) {
    const std::uint16_t vt = v.Type();
    switch (KindOf(vt)) {
        case Kind::Text:
            return ParseFloating<double>(v.Get<std::string>());
        case Kind::Integral:
            return static_cast<double>(IntegralOf(v, vt));
        case Kind::Floating:
            return FloatingOf(v, vt);
        case Kind::Money:
            return DecimalOf(v.Get<Currency>()).ToDouble();
        case Kind::Exact:
            return v.Get<Decimal>().ToDouble();
        default:
            Mismatch();
    }
}

float ToFloat(const Variant& v) {
    // Text is parsed straight to float, so it is rounded once rather than first to double and then
    // to float.
    if (v.IsString()) return ParseFloating<float>(v.Get<std::string>());
    const double d = ToDouble(v);
    const auto f = static_cast<float>(d);
    // Only a finite double that becomes infinite as a float overflows, so 1e39 overflows. An
    // infinite double passes through as infinity, and NaN passes through as NaN.
    if (std::isinf(f) && !std::isinf(d)) Overflow();
    return f;
}

Decimal ToDecimal(const Variant& v) {
    const std::uint16_t vt = v.Type();
    switch (KindOf(vt)) {
        case Kind::Text:
            return ParseDecimal(v.Get<std::string>());
        case Kind::Integral:
            return Decimal::FromInt64(IntegralOf(v, vt));
        case Kind::Floating: {
            // A float source goes through FromFloat; double and date serials go through
            // FromDouble.
            const auto d =
                vt == VT_R4 ? Decimal::FromFloat(v.Get<float>()) : Decimal::FromDouble(FloatingOf(v, vt));
            if (!d) Overflow();  // beyond 96 bits, infinite or not a number
            return *d;
        }
        case Kind::Money:
            return DecimalOf(v.Get<Currency>());
        case Kind::Exact:
            return v.Get<Decimal>();
        default:
            Mismatch();
    }
}

Currency ToCurrency(const Variant& v) {
    const std::uint16_t vt = v.Type();
    const Kind kind = KindOf(vt);
    if (kind == Kind::Integral) {
        // kLimit is the largest whole number whose scaled form fits int64, so once the check
        // passes, i * kScale cannot overflow. Empty gives 0 and true gives -1.
        constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / Currency::kScale;
        const std::int64_t i = IntegralOf(v, vt);
        if (i > kLimit || i < -kLimit) Overflow();
        return Currency::FromScaled(i * Currency::kScale);
    }
    // Floating sources are screened before the decimal conversion: a magnitude of 1e15 or more, an
    // infinity or NaN overflows.
    if (kind == Kind::Floating && !(std::fabs(FloatingOf(v, vt)) < 1e15)) Overflow();  // out of range, or NaN
    // Through the decimal: doubles by their 15 significant digits, then half to even at 4 places.
    const auto scaled = ToDecimal(v).ToScaled(4);
    if (!scaled) Overflow();
    return Currency::FromScaled(*scaled);
}

Date ToDate(const Variant& v) {
    if (v.IsString()) {
        const auto date = Date::Parse(v.Get<std::string>());
        if (!date) Mismatch();
        return *date;
    }
    const double serial = ToDouble(v);
    // Written as a negated test so that NaN also overflows.
    if (!(serial > kDateLowerBound && serial < kDateUpperBound)) Overflow();
    return Date{serial};
}

bool TextToBool(const std::string& text) {
    const std::string_view word = TrimBlanks(text);
    // "true" and "false" match in any case, after blanks are trimmed. Any other text must scan as
    // a number.
    if (EqualsNoCase(word, "true")) return true;
    if (EqualsNoCase(word, "false")) return false;
    const auto number = NumberText::Scan(text);
    if (!number) Mismatch();
    const auto nonzeroDigit = [](std::string_view digits) {
        return digits.find_first_of("123456789") != std::string_view::npos;
    };
    // Any nonzero digit makes the number true and the exponent is ignored: "0.000" and "0e5" are
    // false, while "-0.5" and "1e-400" are true.
    return nonzeroDigit(number->integer) || nonzeroDigit(number->fraction);
}

bool ToBool(const Variant& v) {
    const std::uint16_t vt = v.Type();
    switch (KindOf(vt)) {
        case Kind::Text:
            return TextToBool(v.Get<std::string>());
        case Kind::Integral:
            return IntegralOf(v, vt) != 0;
        case Kind::Floating:
            return FloatingOf(v, vt) != 0;
        case Kind::Money:
            return v.Get<Currency>().scaled != 0;
        case Kind::Exact:
            return !v.Get<Decimal>().IsZero();
        default:
            Mismatch();
    }
}

// Empty gives an empty string, booleans give "True" or "False", and the other integral kinds give
// their decimal digits. A decimal or currency drops trailing fraction zeros, so 12.5000 gives
// "12.5".
std::string ToText(const Variant& v) {
    const std::uint16_t vt = v.Type();
    switch (vt) {
        case VT_EMPTY:
            return {};
        case VT_BOOL:
            return v.Get<bool>() ? "True" : "False";
        case VT_R4:
            return FormatFloat(v.Get<float>());
        case VT_R8:
            return FormatDouble(v.Get<double>());
        case VT_DATE:
            return v.Get<Date>().ToString();
        case VT_CY:
            return FormatCurrency(v.Get<Currency>());
        case VT_DECIMAL:
            return DecimalText(v.Get<Decimal>());
        default:
            if (KindOf(vt) != Kind::Integral) Mismatch();
            return std::to_string(IntegralOf(v, vt));
    }
}

// The value of an object's default member, as automation reads it for a conversion.
Variant DefaultValueOf(const Variant& v) {
    // The member named "" is invoked as a property get. If the object has no such member, or the
    // value is itself an object, the result is a mismatch; any other error from the call passes
    // through unchanged.
    const ObjectRef object = v.AsObject();
    if (!object) Mismatch();  // Nothing has no value
    Args none;
    Variant result;
    try {
        result = object->Invoke("", InvokeKind::PropertyGet, none);
    } catch (const ComError& e) {
        if (e.Number() == DISP_E_UNKNOWNNAME || e.Number() == DISP_E_MEMBERNOTFOUND) Mismatch();
        throw;
    }
    if (result.IsObject()) Mismatch();
    return result;
}

}  // namespace

Variant ChangeType(const Variant& value, std::uint16_t vt) {
    // An unknown target is rejected before the same-type shortcut, so it fails even when the value
    // already has that type.
    if (!IsKnownType(vt)) throw ComError(DISP_E_BADVARTYPE);
    const std::uint16_t from = value.Type();
    // A value of the same type is returned unchanged, so Null to Null or an array to its own type
    // succeeds, although these sources convert to nothing else.
    if (from == vt) return value;
    switch (from) {
        case VT_NULL:
        case VT_ERROR:
        case VT_BYTE_ARRAY:
        case VT_VARIANT_ARRAY:
            Mismatch();
        case VT_DISPATCH:
            // An object converts as its default member's value. The recursion ends because
            // DefaultValueOf refuses a value that is itself an object.
            return ChangeType(DefaultValueOf(value), vt);
        default:
            break;
    }
    switch (vt) {
        case VT_EMPTY:
            // Every source that gets this far converts to Empty.
            return Variant();
        case VT_NULL:
            // Only Empty becomes Null, since a Null source has already returned or failed above.
            if (from == VT_EMPTY) return Variant::Null();
            Mismatch();
        case VT_I2:
            return Variant(ToIntegerOf<std::int16_t>(value));
        case VT_I4:
            return Variant(ToIntegerOf<std::int32_t>(value));
        case VT_I8:
            return Variant(ToIntegerOf<std::int64_t>(value));
        case VT_UI1:
            // A boolean's byte is its low byte: true gives 255.
            if (from == VT_BOOL) return Variant(static_cast<std::uint8_t>(value.Get<bool>() ? 255 : 0));
            // Other sources go through the range 0 to 255, where a boolean read as -1 would
            // overflow.
            return Variant(ToIntegerOf<std::uint8_t>(value));
        case VT_R4:
            return Variant(ToFloat(value));
        case VT_R8:
            return Variant(ToDouble(value));
        case VT_CY:
            return Variant(ToCurrency(value));
        case VT_DATE:
            return Variant(ToDate(value));
        case VT_BSTR:
            return Variant(ToText(value));
        case VT_BOOL:
            return Variant(ToBool(value));
        case VT_DECIMAL:
            return Variant(ToDecimal(value));
        case VT_DISPATCH:
            // Empty becomes Nothing, the null object reference; no other source becomes an object.
            if (from == VT_EMPTY) return Variant(nullptr);
            Mismatch();
        default:  // VT_ERROR and the arrays come only from themselves
            Mismatch();
    }
}

std::string FormatDouble(double v) {
    // With 15 significant digits, 1.0/3 gives "0.333333333333333" and 1e20 gives "1E+20".
    return FloatingText(v, 15);
}

std::string FormatFloat(float v) {
    // With 7 significant digits, a float 1.0f/3 gives "0.3333333".
    return FloatingText(v, 7);
}

std::string FormatCurrency(Currency v) {
    // Trailing fraction zeros and a bare point are dropped, so 100.0000 gives "100" and 0.0500
    // gives "0.05".
    return DecimalText(DecimalOf(v));
}

}  // namespace automation
