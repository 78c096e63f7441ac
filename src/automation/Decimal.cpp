/*
 * Implements the 96-bit scaled decimal. It converts from integers, binary floating point and text,
 * and back to text, double and scaled 64-bit integers, and it also rounds and orders decimals.
 * Text goes through NumberText::Scan, which splits out the sign, integer digits (with group
 * commas), fraction and exponent. FromText then feeds up to 29 significant digits into a Builder,
 * recording what is cut off, and Builder::Finish rounds half to even into a scale of 0..28 and 96
 * bits. Doubles and floats are printed in scientific notation and parsed back, so they share that
 * path.
 */
#include "automation/Decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace automation {
namespace {

__extension__ typedef unsigned __int128 UInt128;

constexpr UInt128 kMaxMantissa = (UInt128(1) << 96) - 1;
constexpr int kMaxDigits = 29;  // a 96-bit mantissa holds at most 29 decimal digits

constexpr std::array<UInt128, 39> MakePowersOfTen() {
    std::array<UInt128, 39> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
    return powers;
}
constexpr std::array<UInt128, 39> kPow10 = MakePowersOfTen();

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

UInt128 MantissaOf(const Decimal& d) {
    return (UInt128(d.hi) << 64) | d.lo;
}

Decimal Make(UInt128 mantissa, int scale, bool negative) {
    Decimal d;
    d.hi = static_cast<std::uint32_t>(mantissa >> 64);
    d.lo = static_cast<std::uint64_t>(mantissa);
    d.scale = static_cast<std::uint8_t>(scale);
    // The sign is dropped when the mantissa is zero, so no negative zero is built here.
    d.negative = negative && mantissa != 0;
    return d;
}

// `v` divided by 10^`digits`, rounded half to even.
UInt128 DivideRounded(UInt128 v, int digits) {
    if (digits <= 0) return v;
    if (digits >= static_cast<int>(kPow10.size())) return 0;  // v < 10^39: less than half a unit
    const UInt128 divisor = kPow10[digits];
    UInt128 quotient = v / divisor;
    const UInt128 remainder = v % divisor, half = divisor / 2;
    // Ties go to the even quotient: 25 divided by 10 gives 2, and 35 gives 4.
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
    return quotient;
}

// Writes the digits of `v` so that they end just before `end`; answers where they begin.
char* WriteDigits(char* end, UInt128 v) {
    constexpr std::uint64_t kChunk = 10'000'000'000'000'000'000ull;  // 10^19
    // Values above 64 bits are peeled off nineteen digits at a time, each chunk written with its
    // leading zeros. The last part is written without padding.
    while (v > std::numeric_limits<std::uint64_t>::max()) {
        std::uint64_t chunk = static_cast<std::uint64_t>(v % kChunk);
        v /= kChunk;
        for (int i = 0; i < 19; ++i, chunk /= 10) *--end = static_cast<char>('0' + chunk % 10);
    }
    std::uint64_t rest = static_cast<std::uint64_t>(v);
    do {
        *--end = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    return end;
}

// A decimal under construction: mantissa * 10^-scale, plus what was cut off below the mantissa:
// the first cut digit and whether any digit after it was nonzero.
struct Builder {
    UInt128 mantissa = 0;
    std::int64_t scale = 0;
    int roundDigit = 0;
    bool sticky = false;
    int cutDigits = 0;

    // The first cut digit decides the rounding. Later digits matter only for being nonzero, which
    // tells an exact half from more than half.
    void Cut(int digit) {
        if (cutDigits++ == 0)
            roundDigit = digit;
        else
            sticky = sticky || digit != 0;
    }
    // Moves the last kept digit into roundDigit. The previous round digit now lies below the
    // rounding position, so it joins sticky.
    void CutLast() {
        sticky = sticky || roundDigit != 0;
        roundDigit = static_cast<int>(mantissa % 10);
        mantissa /= 10;
        --scale;
    }
    void Round() {
        // Round half to even: a 5 with nothing nonzero after it rounds up only when the mantissa
        // is odd.
        if (roundDigit > 5 || (roundDigit == 5 && (sticky || (mantissa & 1) != 0))) ++mantissa;
        roundDigit = 0;
        sticky = false;
    }

    // Fits the value into 96 bits and a scale of 0..28, rounding half to even. Empty when the
    // magnitude does not fit.
    std::optional<Decimal> Finish(bool negative) {
        // A zero keeps its scale within 0..28 and loses its sign.
        if (mantissa == 0) return Make(0, static_cast<int>(std::clamp<std::int64_t>(scale, 0, 28)), false);
        // A mantissa below 10^39 at a scale beyond 28 + 39 is less than half of the last unit.
        if (scale > Decimal::kMaxScale + static_cast<std::int64_t>(kPow10.size()))
            return Make(0, Decimal::kMaxScale, false);
        for (;;) {
            while (scale > 0 && (scale > Decimal::kMaxScale || mantissa > kMaxMantissa)) CutLast();
            Round();
            // Rounding up may carry the mantissa past 96 bits; cut once more then.
            if (mantissa <= kMaxMantissa || scale <= 0) break;
        }
        // A negative scale stands for trailing zeros added by the exponent, and they are
        // multiplied in when they fit. For example, "5E3" is mantissa 5 at scale -3, which becomes
        // 5000 at scale 0.
        if (scale < 0) {
            // Any nonzero mantissa times 10^29 exceeds 96 bits.
            if (-scale >= kMaxDigits) return std::nullopt;
            const UInt128 factor = kPow10[static_cast<std::size_t>(-scale)];
            if (mantissa > kMaxMantissa / factor) return std::nullopt;
            mantissa *= factor;
            scale = 0;
        }
        // After rounding at scale 0 the mantissa can still exceed 96 bits, and that is an
        // overflow.
        if (mantissa > kMaxMantissa) return std::nullopt;
        return Make(mantissa, static_cast<int>(scale), negative);
    }
};

// Drops the trailing zeros of the fraction ("1.500" becomes "1.5").
Decimal Trimmed(const Decimal& d) {
    UInt128 m = MantissaOf(d);
    int scale = d.scale;
    // Only the fraction is trimmed, because the loop stops at scale 0; zeros in the integer part
    // stay.
    while (scale > 0 && m % 10 == 0) {
        m /= 10;
        --scale;
    }
    return Make(m, scale, d.negative);
}

// The decimal nearest to `v` with `significant` digits.
template <class T>
std::optional<Decimal> FromBinary(T v, int significant) {
    // Infinity and NaN have no decimal form.
    if (!std::isfinite(v)) return std::nullopt;
    char text[64];
    // The scientific format with significant - 1 digits after the point yields exactly that many
    // significant digits. For example, 0.1 with 15 digits gives "1.00000000000000e-01", which
    // Parse reads and Trimmed shortens to 0.1.
    const auto result =
        std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, significant - 1);
    bool overflow = false;
    // A value beyond the decimal range makes Finish fail, so the result is empty.
    auto d = Decimal::Parse(std::string_view(text, static_cast<std::size_t>(result.ptr - text)), &overflow);
    if (!d) return std::nullopt;
    return Trimmed(*d);
}

}  // namespace

std::optional<NumberText> NumberText::Scan(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && IsBlank(text[i])) ++i;
    NumberText result;
    if (i < n && (text[i] == '+' || text[i] == '-')) result.negative = text[i++] == '-';

    std::size_t start = i;
    bool afterDigit = false;
    // A comma is accepted only directly after a digit, so ",1" and "1,,2" stop the integer part.
    // The size of each group is not checked, so "1,2" is accepted.
    for (; i < n; ++i) {
        if (IsDigit(text[i])) {
            afterDigit = true;
        } else if (text[i] == ',' && afterDigit) {
            afterDigit = false;
        } else {
            break;
        }
    }
    result.integer = text.substr(start, i - start);
    // A trailing comma, as in "12," or "12,.5", rejects the text.
    if (!result.integer.empty() && result.integer.back() == ',') return std::nullopt;

    if (i < n && text[i] == '.') {
        start = ++i;
        while (i < n && IsDigit(text[i])) ++i;
        result.fraction = text.substr(start, i - start);
    }
    // A lone point or sign is not a number, while ".5" and "5." are.
    if (result.integer.empty() && result.fraction.empty()) return std::nullopt;

    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        start = i;
        for (; i < n && IsDigit(text[i]); ++i)
            result.exponent = std::min(result.exponent * 10 + (text[i] - '0'), kExponentLimit);
        // An 'e' with no digits after it rejects the text.
        if (i == start) return std::nullopt;
        if (negativeExponent) result.exponent = -result.exponent;
    }
    while (i < n && IsBlank(text[i])) ++i;
    if (i != n) return std::nullopt;
    return result;
}

// Answers the power of ten of the first nonzero digit, shifted by the exponent: "123" gives 2,
// "0.05" gives -2, and zero gives 0.
std::int64_t NumberText::LeadingPower() const {
    std::int64_t digits = 0;
    bool significant = false;
    for (char c : integer) {
        if (c == ',') continue;
        significant = significant || c != '0';
        if (significant) ++digits;
    }
    if (significant) return digits - 1 + exponent;
    for (std::size_t i = 0; i < fraction.size(); ++i)
        if (fraction[i] != '0') return -static_cast<std::int64_t>(i + 1) + exponent;
    return 0;
}

Decimal Decimal::FromInt64(std::int64_t v) {
    // Negating in unsigned arithmetic keeps the lowest value exact.
    const auto magnitude = v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
    return FromUInt64(magnitude, v < 0);
}

Decimal Decimal::FromUInt64(std::uint64_t v, bool negative) {
    return Make(v, 0, negative);
}

std::optional<Decimal> Decimal::FromDouble(double v) {
    return FromBinary(v, 15);
}

std::optional<Decimal> Decimal::FromFloat(float v) {
    return FromBinary(v, 7);
}

std::optional<Decimal> Decimal::Parse(std::string_view text, bool* overflow) {
    if (overflow) *overflow = false;
    const auto number = NumberText::Scan(text);
    if (!number) return std::nullopt;
    return FromText(*number, overflow);
}

std::optional<Decimal> Decimal::FromText(const NumberText& text, bool* overflow) {
    if (overflow) *overflow = false;
    Builder b;
    int significant = 0;
    std::int64_t cutIntegerDigits = 0;
    // Kept digits gather in 64 bits and join the 128-bit mantissa nineteen at a time.
    std::uint64_t chunk = 0;
    int chunkDigits = 0;
    // Leading zeros enter the chunk but are not counted as significant, so they do not use up the
    // 29-digit budget.
    const auto keep = [&](int digit) {
        chunk = chunk * 10 + static_cast<unsigned>(digit);
        if (significant > 0 || digit != 0) ++significant;
        if (++chunkDigits == 19) {
            // Nineteen digits fit in 64 bits. The mantissa stays below 10^29, so the 128-bit
            // product cannot overflow.
            b.mantissa = b.mantissa * kPow10[19] + chunk;
            chunk = 0;
            chunkDigits = 0;
        }
    };
    for (char c : text.integer) {
        if (c == ',') continue;
        if (significant < kMaxDigits) {
            keep(c - '0');
        } else {
            b.Cut(c - '0');
            ++cutIntegerDigits;
        }
    }
    for (char c : text.fraction) {
        if (significant < kMaxDigits) {
            keep(c - '0');
            ++b.scale;
        } else {
            // Fraction digits beyond the budget are only cut; they do not affect the scale.
            b.Cut(c - '0');
        }
    }
    // Adds the final partial chunk, shifted by its own digit count.
    b.mantissa = b.mantissa * kPow10[static_cast<std::size_t>(chunkDigits)] + chunk;
    // For example, "1.5E2" gives mantissa 15 at scale 1, and subtracting the exponent 2 leaves
    // scale -1, which Finish turns into 150.
    b.scale -= cutIntegerDigits + text.exponent;
    auto result = b.Finish(text.negative);
    // FromText fails only in Finish, so a failure here is always an out-of-range magnitude.
    if (!result && overflow) *overflow = true;
    return result;
}

std::string Decimal::ToString() const {
    char buffer[64];
    char* const end = buffer + sizeof buffer;
    char* begin = WriteDigits(end, MantissaOf(*this));
    while (end - begin <= scale) *--begin = '0';  // at least one digit before the point
    std::string text;
    text.reserve(static_cast<std::size_t>(end - begin) + 2);
    // A zero never shows a minus sign.
    if (negative && !IsZero()) text += '-';
    char* point = end - scale;
    text.append(begin, point);
    if (scale > 0) {
        text += '.';
        text.append(point, end);
    }
    return text;
}

double Decimal::ToDouble() const {
    // The digits and the scale as "ddd e-s" text, which from_chars rounds correctly.
    char buffer[64];
    // The digits end at offset 40, which leaves room before them for up to 39 digits and a sign,
    // and after them for the exponent.
    char* const digitsEnd = buffer + 40;
    char* begin = WriteDigits(digitsEnd, MantissaOf(*this));
    if (negative) *--begin = '-';
    char* end = digitsEnd;
    *end++ = 'e';
    *end++ = '-';
    end = std::to_chars(end, buffer + sizeof buffer, static_cast<int>(scale)).ptr;
    double value = 0;
    // Mantissa 15 at scale 1 becomes "15e-1", which from_chars rounds once to the double 1.5.
    std::from_chars(begin, end, value);
    return value;
}

Decimal Decimal::Rounded(int newScale) const {
    newScale = std::max(newScale, 0);
    // A negative target is treated as 0. A value whose scale is already at or below the target is
    // returned unchanged, never padded with zeros.
    if (newScale >= scale) return *this;
    return Make(DivideRounded(MantissaOf(*this), scale - newScale), newScale, negative);
}

std::optional<std::int64_t> Decimal::ToInt64() const {
    return ToScaled(0);
}

std::optional<std::int64_t> Decimal::ToScaled(int decimals) const {
    UInt128 m = MantissaOf(*this);
    // The negative limit is one larger so that the lowest int64 value can be reached.
    const UInt128 limit = negative ? UInt128(1) << 63 : (UInt128(1) << 63) - 1;
    if (decimals < scale) {
        m = DivideRounded(m, scale - decimals);
    } else if (decimals > scale) {
        const int shift = decimals - scale;
        // Scaling up is checked against the limit before multiplying, so the 128-bit product
        // cannot wrap. A zero mantissa scales freely.
        if (m != 0 && (shift >= static_cast<int>(kPow10.size()) || m > limit / kPow10[shift]))
            return std::nullopt;
        m *= kPow10[shift];
    }
    // Rounding down can still land just past the limit, so the limit is checked again here.
    if (m > limit) return std::nullopt;
    // Two's complement negation in unsigned arithmetic reaches the lowest 64-bit value too.
    const auto bits = static_cast<std::uint64_t>(m);
    return static_cast<std::int64_t>(negative ? ~bits + 1 : bits);
}

std::strong_ordering Compare(const Decimal& a, const Decimal& b) {
    // A negative zero counts as zero, so -0 and 0 compare equal.
    const bool aNegative = a.negative && !a.IsZero(), bNegative = b.negative && !b.IsZero();
    if (aNegative != bNegative) return aNegative ? std::strong_ordering::less : std::strong_ordering::greater;
    // Compare magnitudes: integer parts first, then the fractions brought to 28 places, so that
    // no product leaves 128 bits.
    const UInt128 ma = MantissaOf(a), mb = MantissaOf(b);
    // Assumes both scales are at most kMaxScale, so every power used below stays within the table.
    const UInt128 ia = ma / kPow10[a.scale], ib = mb / kPow10[b.scale];
    std::strong_ordering magnitude = ia <=> ib;
    if (magnitude == 0) {
        // For example, 1.5 and 1.25 share the integer part 1. Their fractions become 5·10^27 and
        // 25·10^26, so 1.5 is greater.
        const UInt128 fa = (ma % kPow10[a.scale]) * kPow10[Decimal::kMaxScale - a.scale];
        const UInt128 fb = (mb % kPow10[b.scale]) * kPow10[Decimal::kMaxScale - b.scale];
        magnitude = fa <=> fb;
    }
    // For two negative values, the larger magnitude is the smaller value, so the ordering is
    // reversed.
    if (aNegative) return 0 <=> magnitude;
    return magnitude;
}

}  // namespace automation
