#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace automation {

// The invariant number syntax that every conversion from text to a number accepts: optional
// blanks, an optional sign, digits with "," thousands separators in the integer part (each
// after a digit), an optional "." with fraction digits, an optional exponent ("e" or "E", an
// optional sign, digits), optional blanks. At least one digit is required. The views point into
// the scanned text, which must outlive them.
struct NumberText {
    bool negative = false;
    std::string_view integer;   // integer digits as written, separators included
    std::string_view fraction;  // fraction digits
    std::int64_t exponent = 0;  // saturated at +-kExponentLimit

    static constexpr std::int64_t kExponentLimit = 1'000'000'000;

    // The parts of a number; empty when the text does not follow the syntax.
    static std::optional<NumberText> Scan(std::string_view text);
    // The power of ten of the first significant digit (0 for "1.5", -2 for "0.01"); the value is
    // zero when it has no significant digit, and then this is 0.
    std::int64_t LeadingPower() const;
};

// The automation decimal: a 96-bit unsigned mantissa, a power-of-ten scale 0..28 and a sign.
// The value is (-1)^negative * mantissa / 10^scale. Plain value type, safe to copy between threads.
struct Decimal {
    std::uint32_t hi = 0;  // bits 64..95 of the mantissa
    std::uint64_t lo = 0;  // bits 0..63 of the mantissa
    std::uint8_t scale = 0;
    bool negative = false;

    static constexpr int kMaxScale = 28;

    static Decimal FromInt64(std::int64_t v);
    static Decimal FromUInt64(std::uint64_t v, bool negative = false);
    // Nearest decimal with at most 15 significant digits, as automation converts a double.
    // Empty when the magnitude does not fit in 96 bits.
    static std::optional<Decimal> FromDouble(double v);
    // The same for a float, with 7 significant digits.
    static std::optional<Decimal> FromFloat(float v);
    // Invariant text: optional blanks and sign, digits with an optional "." and an optional
    // exponent; "," thousands separators are accepted in the integer part. Digits that do not
    // fit (beyond 28 decimals or 96 bits) are rounded half to even. Empty when the text is not
    // a number; throws nothing. `overflow` is set when the text is a number too large for a
    // decimal.
    static std::optional<Decimal> Parse(std::string_view text, bool* overflow = nullptr);
    // The same for text already scanned.
    static std::optional<Decimal> FromText(const NumberText& text, bool* overflow = nullptr);

    bool IsZero() const { return hi == 0 && lo == 0; }
    // The exact value as text, invariant form: "-12.50" keeps its trailing zero as the scale says.
    std::string ToString() const;
    double ToDouble() const;
    // Rounds half to even to `newScale` decimals (only ever lowers the scale).
    Decimal Rounded(int newScale) const;
    // The value rounded half to even to an integer; empty when it does not fit in 64 bits.
    std::optional<std::int64_t> ToInt64() const;
    // The value times 10^`decimals` rounded half to even (a currency's scaled amount for 4);
    // empty when it does not fit in 64 bits.
    std::optional<std::int64_t> ToScaled(int decimals) const;
    // Numeric comparison (1.50 == 1.5).
    friend std::strong_ordering Compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return Compare(a, b) == 0; }
};

}  // namespace automation
