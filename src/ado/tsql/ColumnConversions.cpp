/*
 * Decides whether a column may change from one type to another and converts each value of an
 * allowed change the way the server would. ChangeOf looks up the pair of type families in
 * kChanges. ColumnChangeRefused and RefusalNativeError turn any letter but 'C' into a message and
 * an error number. ConvertColumnValue wraps the value and both types in a Conversion and
 * dispatches on the target family. Each To* method reads the source as an Exact digit string, a
 * double, seconds from 1900-01-01 or trimmed text, checks it against ValueBounds, SecondsBounds,
 * the precision or the length, and throws ConversionError with a FailureMessage that names the
 * value.
 */
#include "ado/tsql/ColumnConversions.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <vector>

#include "ado/tsql/StoredDateTime.h"
#include "automation/Date.h"
#include "automation/Decimal.h"
#include "automation/NoCase.h"

namespace tsql {
namespace {

using automation::Variant;
using Base = SqlType::Base;
using Family = TypeFamily;

// ---- the table of changes ----------------------------------------------------------------------

// One row per family changed from, one letter per family changed to (in the order of
// TypeFamily): C converts value by value; E the server converts only when asked explicitly
// (CONVERT), so ALTER COLUMN refuses it; N the types never convert; R the server would convert,
// but by reinterpreting bytes or through a text form that is not reproduced here, so the change is
// refused rather than converted differently.
constexpr std::size_t kFamilies = 10;
// Every string must hold kFamilies letters. ColumnChangeRefused only tells 'C', 'N' and the rest
// apart, so 'E' and 'R' give the same refusal text and error 257.
constexpr std::array<std::string_view, kFamilies> kChanges{
    // to: Integer, Bit, Exact, Money, Approximate, Character, LargeText, DateTime, Binary, Guid
    "CCCCCCNCRN",  // from Integer
    "CCCCCCNCRN",  // from Bit
    "CCCCCCNCRN",  // from Exact
    "CCCCCCNCRN",  // from Money
    // A float's text form (six digits, an exponent of three) is not reproduced.
    "CCCCCRNCEN",  // from Approximate
    "CCCCCCCCEC",  // from Character
    // Text and ntext never convert to numbers, dates or identifiers; varchar(max) would, but reads
    // as text on one backend, so it is refused alike.
    "RRRRRCCRER",  // from LargeText
    "EEEEECNCEN",  // from DateTime
    // Every change but to another binary type reinterprets the bytes.
    "RRRRNRNRCR",  // from Binary
    "NNNNNCNNRC",  // from Guid
};

char ChangeOf(const SqlType& from, const SqlType& to) {
    // Rows and columns are indexed by the enum's underlying value, so the table must follow
    // TypeFamily's declaration order; for example DateTime (7) to Bit (1) reads 'E'.
    return kChanges[static_cast<std::size_t>(FamilyOf(from))][static_cast<std::size_t>(FamilyOf(to))];
}

std::string TypeName(SqlType t) {
    // The name is taken from a copy with identity cleared, so the identity flag plays no part in
    // message text and the caller's type is untouched.
    t.identity = false;
    return t.ToString();
}

// ---- exact numbers as digits -------------------------------------------------------------------

// An exact number of any size: sign, integral digits without leading zeros ("0" for none) and
// fraction digits.
struct Exact {
    bool negative = false;
    // Invariant kept by ExactOfText and Rounded: no leading zeros here, and "0" stands for zero.
    // The fraction may carry trailing zeros.
    std::string integral = "0";
    std::string fraction;

    // The sign is ignored, so "-0.00" counts as zero and Text prints it without a minus.
    bool IsZero() const { return integral == "0" && fraction.find_first_not_of('0') == std::string::npos; }
    // The text with exactly `scale` fraction digits (the value already has at most that many).
    std::string Text(int scale) const {
        std::string digits = fraction;
        // Pads with zeros, for example fraction "5" at scale 2 gives "50"; a longer fraction would
        // be cut, which is why callers round first.
        digits.resize(static_cast<std::size_t>(scale), '0');
        std::string text = (negative && !IsZero() ? "-" : "") + integral;
        if (scale > 0) text += "." + digits;
        return text;
    }
};

// Text matching kExactText (or the plain digits of an integer).
Exact ExactOfText(std::string_view text) {
    // No validation happens here: callers match the text against a pattern first. ".5" gives
    // integral "0" and fraction "5"; "5." gives an empty fraction.
    Exact e;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        e.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    std::string_view integral = text.substr(0, point);
    while (!integral.empty() && integral.front() == '0') integral.remove_prefix(1);
    e.integral = integral.empty() ? "0" : std::string(integral);
    if (point != std::string_view::npos) e.fraction = std::string(text.substr(point + 1));
    return e;
}

// A float through its 15 significant digits (a real through 6), as PostgreSQL reads one as an
// exact number.
Exact ExactOfDouble(double v, int significant) {
    char buffer[40];
    // One digit before the point and significant-1 after. For example 1234.5 with 15 gives
    // "1.23450000000000e+03": exponent 3, digits "123450000000000", plain "1234.50000000000".
    std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, v);
    std::string_view text(buffer);
    const std::size_t e = text.find('e');
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    std::string digits;
    // Only the digits are kept, so the '-' and '.' drop out; the sign is restored from v below.
    for (char c : text.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    std::string plain;
    if (exponent >= 0) {
        // Pads when the exponent reaches past the digits. For example 1e20 with 6 significant
        // digits gives "100000", padded to 21 digits with an empty fraction.
        if (digits.size() < static_cast<std::size_t>(exponent) + 1)
            digits.resize(static_cast<std::size_t>(exponent) + 1, '0');
        plain = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
                digits.substr(static_cast<std::size_t>(exponent) + 1);
    } else {
        // A negative exponent puts -exponent-1 zeros after the point: 0.05 is
        // "5.00000000000000e-02", which becomes "0.0500…".
        plain = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    Exact result = ExactOfText(plain);
    // v < 0 is false for -0.0, so negative zero becomes plain zero.
    result.negative = v < 0;
    return result;
}

// Rounded half away from zero to `scale` fraction digits.
Exact Rounded(Exact e, int scale) {
    const auto keep = static_cast<std::size_t>(scale);
    if (e.fraction.size() <= keep) return e;
    // Half away from zero on the magnitude alone; the sign is left as it is, so -2.5 becomes -3.
    const bool up = e.fraction[keep] >= '5';
    std::string digits = e.integral + e.fraction.substr(0, keep);
    // Carries leftward through the integral and kept fraction digits as one string. For example
    // 9.96 at scale 1 gives "99", which becomes "00" and then "100": integral "10", fraction "0".
    for (std::size_t i = digits.size(); up && i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
            if (i == 0) digits.insert(digits.begin(), '1');
        } else {
            ++digits[i];
            break;
        }
    }
    e.fraction = digits.substr(digits.size() - keep);
    e.integral = digits.substr(0, digits.size() - keep);
    // An integral of "0" joined to the fraction digits can leave leading zeros (0.04 at scale 1
    // gives "00"); they are stripped back to the invariant.
    const std::size_t first = e.integral.find_first_not_of('0');
    e.integral = first == std::string::npos ? "0" : e.integral.substr(first);
    return e;
}

Exact Truncated(Exact e) {
    // Toward zero: -2.7 becomes -2.
    e.fraction.clear();
    return e;
}

// Whether `e` lies within [min, max], both exact texts.
bool Within(const Exact& e, const std::string& min, const std::string& max) {
    // Only the bound on the value's own side is compared, as a magnitude.
    const Exact bound = ExactOfText(e.negative ? min : max);
    const std::size_t scale = std::max(e.fraction.size(), bound.fraction.size());
    // Magnitudes as digit strings of equal scale.
    auto digits = [scale](const Exact& x) {
        std::string f = x.fraction;
        f.resize(scale, '0');
        return x.integral + f;
    };
    // Both magnitudes are padded to the same scale, so a longer string is larger and equal lengths
    // compare lexicographically. For example 32768 against 32767: same length, and "32768" >
    // "32767", so the check fails.
    const std::string mine = digits(e), limit = digits(bound);
    // A bound of the other sign, such as tinyint's minimum "0" for a negative value, rejects every
    // nonzero value; negative zero passes.
    if (bound.negative != e.negative && !e.IsZero()) return false;
    if (mine.size() != limit.size()) return mine.size() < limit.size();
    return mine <= limit;
}

// The number a numeric value holds, exactly.
Exact ExactOfValue(const Variant& v) {
    using namespace automation;
    switch (v.Type()) {
        case VT_BOOL:
            return ExactOfText(v.Get<bool>() ? "1" : "0");
        case VT_DECIMAL:
            return ExactOfText(v.Get<Decimal>().ToString());
        case VT_CY: {
            const std::int64_t scaled = v.Get<Currency>().scaled;
            // The negation is done in unsigned arithmetic, so INT64_MIN does not overflow.
            std::string digits = std::to_string(scaled < 0 ? -static_cast<std::uint64_t>(scaled)
                                                           : static_cast<std::uint64_t>(scaled));
            // Currency is scaled by 10^4. Padding to five digits keeps one integral digit: scaled
            // 25 gives "00025", which becomes "0.0025".
            if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
            Exact e =
                ExactOfText(digits.substr(0, digits.size() - 4) + "." + digits.substr(digits.size() - 4));
            e.negative = scaled < 0;
            return e;
        }
        case VT_R4:
            return ExactOfDouble(v.ToDouble(), 6);
        case VT_R8:
            return ExactOfDouble(v.ToDouble(), 15);
        default:
            // Integer types, read through their 64-bit value.
            return ExactOfText(std::to_string(v.ToInt64()));
    }
}

double DoubleOf(const Variant& v) {
    using namespace automation;
    if (v.Type() == VT_R4 || v.Type() == VT_R8) return v.ToDouble();
    const Exact e = ExactOfValue(v);
    // Non-float values go through their exact decimal text and strtod, so a decimal with many
    // digits rounds once, at the parse.
    return std::strtod(e.Text(static_cast<int>(e.fraction.size())).c_str(), nullptr);
}

// ---- dates as seconds from 1900-01-01 ----------------------------------------------------------

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // January and February count as months 11 and 12 of the previous year, so a leap day falls at
    // the end of the counted year.
    y -= m <= 2;
    // Floor division into 400-year eras of 146097 days, which also holds for years before 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 shifts the count from the era start at March 1 of year 0 to 1970-01-01.
    return era * 146097 + doe - 719468;
}

automation::Date::Parts CivilFromDays(std::int64_t z) {
    // The inverse of DaysFromCivil, using the same March-based years and eras.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    automation::Date::Parts p;
    p.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    p.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    p.year = static_cast<int>(yoe + era * 400 + (p.month <= 2));
    return p;
}

int DaysInMonth(int year, int month) {
    // The gap between two month starts, so 1900-02 gives 28 (no leap day under the Gregorian
    // rule).
    const std::int64_t next = month == 12 ? DaysFromCivil(year + 1, 1, 1) : DaysFromCivil(year, month + 1, 1);
    return static_cast<int>(next - DaysFromCivil(year, month, 1));
}

const std::int64_t kEpochDays = DaysFromCivil(1900, 1, 1);

std::int64_t SecondsOf(const automation::Date::Parts& p) {
    // Only whole seconds are counted; the date's parts carry no fraction here.
    return (DaysFromCivil(p.year, p.month, p.day) - kEpochDays) * 86400 + p.hour * 3600 + p.minute * 60 +
           p.second;
}

automation::Date DateOf(std::int64_t seconds) {
    // Floor division, so times before 1900 keep a non-negative rest: -1 gives day -1 and rest
    // 86399, which is 1899-12-31 23:59:59.
    const std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const std::int64_t rest = seconds - days * 86400;
    automation::Date::Parts p = CivilFromDays(days + kEpochDays);
    p.hour = static_cast<int>(rest / 3600);
    p.minute = static_cast<int>(rest / 60 % 60);
    p.second = static_cast<int>(rest % 60);
    return *automation::Date::FromParts(p);
}

bool IsSmall(const SqlType& t) {
    return t.base == Base::SmallDateTime;
}

std::int64_t ToMinute(std::int64_t seconds) {
    // Rounds half away from zero to the minute: 90 s gives 120, 89 s gives 60, -30 s gives -60.
    const std::int64_t minutes = seconds >= 0 ? (seconds + 30) / 60 : -((-seconds + 29) / 60);
    return minutes * 60;
}

// ---- texts -------------------------------------------------------------------------------------

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Only blanks are removed; tabs and newlines stay and then fail the patterns.
    return text;
}

bool Matches(std::string_view text, std::string_view pattern) {
    // One compiled expression per pattern (the patterns are the constants of the header).
    thread_local std::vector<std::pair<const char*, std::regex>> compiled;
    // The cache is keyed by the pattern's address, not its contents, so only the header's
    // constants (stable addresses) should be passed. Being thread_local, it needs no lock.
    for (const auto& [key, re] : compiled)
        if (key == pattern.data()) return std::regex_search(text.begin(), text.end(), re);
    compiled.emplace_back(pattern.data(), std::regex(std::string(pattern), std::regex::ECMAScript));
    return std::regex_search(text.begin(), text.end(), compiled.back().second);
}

std::size_t Characters(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The first `n` characters of `text`.
std::string FirstCharacters(std::string_view text, std::size_t n) {
    std::size_t seen = 0, i = 0;
    for (; i < text.size(); ++i) {
        // Stops at the lead byte of character n+1, so a multibyte character is kept whole; n = 0
        // gives an empty string.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == n) break;
    }
    return std::string(text.substr(0, i));
}

std::string HexOf(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Uppercase digits after "0x"; no bytes gives just "0x".
    std::string text = "0x";
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

std::string FloatText(const Variant& v) {
    char buffer[40];
    // %g drops trailing zeros: a real prints to 7 significant digits (0.1f gives "0.1"), a float
    // to 15.
    if (v.Type() == automation::VT_R4)
        std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(v.Get<float>()));
    else
        std::snprintf(buffer, sizeof buffer, "%.15g", v.ToDouble());
    return buffer;
}

// The date as the server writes it as text: "Jan  1 2024 12:00AM".
std::string LegacyDateText(const automation::Date& date) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const automation::Date::Parts p = date.ToParts();
    // 12-hour clock: hour 0 is 12 AM and hour 13 is 1 PM. Seconds are not printed, and %2d pads a
    // single-digit day with a blank.
    const int hour = p.hour % 12 == 0 ? 12 : p.hour % 12;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s %2d %04d %2d:%02d%s", kMonths[p.month - 1], p.day, p.year, hour,
                  p.minute, p.hour < 12 ? "AM" : "PM");
    return buffer;
}

// The value as the failure message names it (and as a char type takes it, for most families).
std::string ValueText(const Variant& v, Family from) {
    using namespace automation;
    switch (from) {
        case Family::Money:
            // Money always shows four fraction digits; an exact number shows as many as it holds.
            return ExactOfValue(v).Text(4);
        case Family::Exact: {
            const Exact e = ExactOfValue(v);
            return e.Text(static_cast<int>(e.fraction.size()));
        }
        case Family::Approximate:
            return FloatText(v);
        case Family::DateTime:
            return StoredDateTime(v.Get<Date>());
        case Family::Binary:
            return HexOf(v.Get<ByteArray>().bytes);
        case Family::Bit:
            return v.ToBool() ? "1" : "0";
        default:
            return v.ToString();
    }
}

// ---- conversions per target family -------------------------------------------------------------

struct Conversion {
    // References to the caller's arguments, so a Conversion must not outlive the
    // ConvertColumnValue call that builds it.
    const Variant& value;
    const SqlType& from;
    const SqlType& to;
    std::string_view table;
    std::string_view column;

    [[noreturn]] void Fail(ConversionFailure failure) const {
        // The message names the value as its source family writes it, not as the target would.
        throw ConversionError(
            failure, FailureMessage(failure, to, table, column).With(ValueText(value, FamilyOf(from))));
    }
    Family Source() const { return FamilyOf(from); }
    bool FromText() const { return Source() == Family::Character || Source() == Family::LargeText; }
    // Only meaningful for text sources; callers check FromText first.
    std::string_view Text() const { return Trimmed(value.Get<std::string>()); }

    // The number a text or numeric value holds (text matching `pattern`, empty text 0 when
    // `emptyIsZero`).
    Exact Number(std::string_view pattern, bool emptyIsZero) const {
        // Non-text sources convert exactly. Text must match the pattern, so text "1.5" fails for
        // an integer while decimal 1.5 is truncated.
        if (!FromText()) return ExactOfValue(value);
        const std::string_view text = Text();
        if (text.empty() && emptyIsZero) return Exact{};
        if (!Matches(text, pattern)) Fail(ConversionFailure::NotConvertible);
        return ExactOfText(text);
    }

    Variant ToInteger() const {
        Exact e = Number(kIntegerText, true);
        // Money rounds and every other source truncates: money 2.5 gives 3, decimal 2.5 gives 2,
        // float 2.9 gives 2.
        e = Source() == Family::Money ? Rounded(e, 0) : Truncated(e);
        const auto [min, max] = ValueBounds(to);
        if (!Within(e, min, max)) Fail(ConversionFailure::Overflow);
        std::int64_t n = 0;
        // The range was checked first, so only the magnitude 9223372036854775808 of INT64_MIN can
        // fail to parse; n then stays 0, and the next line handles that case.
        std::from_chars(e.integral.data(), e.integral.data() + e.integral.size(), n);
        if (e.negative) n = e.integral == "9223372036854775808" ? INT64_MIN : -n;
        return Variant(n);
    }

    Variant ToBit() const {
        if (FromText()) {
            if (automation::EqualsNoCase(Text(), "true")) return Variant(true);
            if (automation::EqualsNoCase(Text(), "false")) return Variant(false);
        }
        // Any nonzero number is true, text "2" included. Empty text gives false, and "1.0" fails
        // the integer pattern.
        return Variant(!Number(kIntegerText, true).IsZero());
    }

    Variant ToExact() const {
        const Exact e = Rounded(Number(kExactText, false), to.scale);
        // Integral digits are limited to precision - scale. For example decimal(5,2) rounds
        // 999.995 to 1000.00, whose four integral digits exceed 3: overflow. An integral of "0"
        // counts as no digits.
        if (e.integral != "0" && static_cast<int>(e.integral.size()) > to.precision - to.scale)
            Fail(ConversionFailure::Overflow);
        return Variant(e.Text(to.scale));
    }

    Variant ToMoney() const {
        // Rounding comes before the range check, so a value just past the bound by less than half
        // a unit in the fourth fraction digit still fits.
        const Exact e = Rounded(Number(kExactText, true), 4);
        const auto [min, max] = ValueBounds(to);
        if (!Within(e, min, max)) Fail(ConversionFailure::Overflow);
        return Variant(e.Text(4));
    }

    Variant ToApproximate() const {
        double v = 0;
        if (FromText()) {
            const std::string_view text = Text();
            if (!text.empty() && !Matches(text, kFloatText)) Fail(ConversionFailure::NotConvertible);
            // strtod reads the exponent too; text such as "1e400" becomes infinity and fails as
            // overflow just below.
            if (!text.empty()) v = std::strtod(std::string(text).c_str(), nullptr);
        } else {
            v = DoubleOf(value);
        }
        const double limit = to.base == Base::Real ? FLT_MAX : DBL_MAX;
        if (!std::isfinite(v) || std::fabs(v) > limit) Fail(ConversionFailure::Overflow);
        // A real is rounded to float precision and then widened, so both targets return VT_R8.
        return Variant(to.base == Base::Real ? static_cast<double>(static_cast<float>(v)) : v);
    }

    Variant ToText() const {
        using namespace automation;
        std::string text;
        switch (Source()) {
            case Family::Money:
                // Money as text keeps two fraction digits, rounded half away from zero: 12.345
                // gives "12.35".
                text = Rounded(ExactOfValue(value), 2).Text(2);
                break;
            case Family::DateTime:
                text = LegacyDateText(value.Get<Date>());
                break;
            case Family::Guid:
                text = UpperAscii(value.ToString());
                break;
            default:
                text = ValueText(value, Source());
        }
        // The length counts characters; a length of 0 or less (max types) sets no limit.
        if (to.length > 0 && Characters(text) > static_cast<std::size_t>(to.length)) {
            // Blanks beyond the length are cut; anything else does not fit.
            std::string_view rest = text;
            while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
            // For example "ab  " into char(3) becomes "ab ", while "abcd" fails. This message
            // names the converted text, not ValueText.
            if (Characters(rest) > static_cast<std::size_t>(to.length)) {
                throw ConversionError(
                    ConversionFailure::Truncated,
                    FailureMessage(ConversionFailure::Truncated, to, table, column).With(text));
            }
            text = FirstCharacters(text, static_cast<std::size_t>(to.length));
        }
        return Variant(std::move(text));
    }

    Variant ToDateTime() const {
        using namespace automation;
        const auto [first, last] = SecondsBounds(to);
        std::int64_t seconds = 0;
        if (Source() == Family::DateTime) {
            seconds = SecondsOf(value.Get<Date>().ToParts());
            // Rounding happens before the range check, so a datetime in the last half minute of
            // smalldatetime's range rounds past it and fails.
            if (IsSmall(to)) seconds = ToMinute(seconds);
            if (seconds < first || seconds > last) Fail(ConversionFailure::DateOutOfRange);
            return Variant(DateOf(seconds));
        }
        if (!FromText()) {
            const Exact days = ExactOfValue(value);
            const double v = DoubleOf(value);
            // Far outside every date: no need to count its seconds.
            if (days.integral.size() > 8) Fail(ConversionFailure::Overflow);
            seconds =
                static_cast<std::int64_t>(IsSmall(to) ? std::round(v * 1440) * 60 : std::round(v * 86400));
            if (seconds < first || seconds > last) Fail(ConversionFailure::Overflow);
            return Variant(DateOf(seconds));
        }
        const std::string_view text = Text();
        // Empty text is 1900-01-01 00:00:00.
        if (text.empty()) return Variant(DateOf(0));
        if (!Matches(text, kDateText)) Fail(ConversionFailure::InvalidDate);
        auto field = [&](std::size_t at, std::size_t width) {
            int n = 0;
            if (at + width <= text.size()) std::from_chars(text.data() + at, text.data() + at + width, n);
            return n;
        };
        // Fixed offsets from kDateText: year at 0, month at 5, day at 8, hour at 11, minute at 14,
        // second at 17. A part the text lacks reads 0 because field checks the bounds.
        Date::Parts p{field(0, 4), field(5, 2), field(8, 2), field(11, 2), field(14, 2), field(17, 2)};
        int milliseconds = 0;
        if (text.size() > 20) {
            std::string digits(text.substr(20));
            // One to three digits after the point, padded to milliseconds: ".5" becomes "500".
            digits.resize(3, '0');
            milliseconds = std::atoi(digits.c_str());
        }
        // The pattern checks only digit counts, so dates such as 2023-02-30 or hour 24 are caught
        // here.
        const bool valid = p.month >= 1 && p.month <= 12 && p.day >= 1 &&
                           p.day <= DaysInMonth(p.year, p.month) && p.hour < 24 && p.minute < 60 &&
                           p.second < 60;
        if (!valid) Fail(ConversionFailure::DateOutOfRange);
        // Milliseconds round to the whole second, 500 and above rounding up.
        seconds = SecondsOf(p) + (milliseconds >= 500 ? 1 : 0);
        if (IsSmall(to)) seconds = ToMinute(seconds);
        if (seconds < first || seconds > last) Fail(ConversionFailure::DateOutOfRange);
        return Variant(DateOf(seconds));
    }

    Variant ToBinary() const {
        const auto& bytes = value.Get<automation::ByteArray>().bytes;
        if (to.length > 0 && bytes.size() > static_cast<std::size_t>(to.length))
            Fail(ConversionFailure::Truncated);
        // Bytes are returned unchanged, with no padding to a fixed binary length.
        return value;
    }

    Variant ToGuid() const {
        // A guid source passes through unchanged; text is lowercased once it matches the pattern.
        if (!FromText()) return value;
        if (!Matches(Text(), kGuidText)) Fail(ConversionFailure::NotConvertible);
        return Variant(automation::LowerAscii(Text()));
    }
};

}  // namespace

TypeFamily FamilyOf(const SqlType& type) {
    switch (type.base) {
        case Base::TinyInt:
        case Base::SmallInt:
        case Base::Int:
        case Base::BigInt:
            return Family::Integer;
        case Base::Bit:
            return Family::Bit;
        case Base::Decimal:
        case Base::Numeric:
            return Family::Exact;
        case Base::Money:
        case Base::SmallMoney:
            return Family::Money;
        case Base::Float:
        case Base::Real:
            return Family::Approximate;
        case Base::Char:
        case Base::VarChar:
        case Base::NChar:
        case Base::NVarChar:
            // A negative length marks an unlimited (max) char type.
            return type.length < 0 ? Family::LargeText : Family::Character;
        case Base::Text:
        case Base::NText:
            return Family::LargeText;
        case Base::DateTime:
        case Base::SmallDateTime:
            return Family::DateTime;
        case Base::Binary:
        case Base::VarBinary:
        case Base::Image:
            return Family::Binary;
        case Base::UniqueIdentifier:
            return Family::Guid;
    }
    return Family::Integer;
}

std::optional<std::string> ColumnChangeRefused(const SqlType& from, const SqlType& to,
                                               std::string_view column) {
    const char change = ChangeOf(from, to);
    if (change == 'C') return std::nullopt;
    const std::string head = "Column '" + std::string(column) + "' cannot change from " + TypeName(from) +
                             " to " + TypeName(to) + ": ";
    // Only 'N' is a type clash; 'E' and 'R' both read as a disallowed implicit conversion.
    if (change == 'N')
        return head + "operand type clash: " + TypeName(from) + " is incompatible with " + TypeName(to);
    return head + "implicit conversion from data type " + TypeName(from) + " to " + TypeName(to) +
           " is not allowed";
}

int RefusalNativeError(const SqlType& from, const SqlType& to) {
    return ChangeOf(from, to) == 'N' ? 206 : 257;
}

int NativeErrorOf(ConversionFailure failure) {
    switch (failure) {
        case ConversionFailure::NotConvertible:
            return 245;
        case ConversionFailure::Overflow:
            return 8115;
        case ConversionFailure::Truncated:
            return 8152;
        case ConversionFailure::InvalidDate:
            return 241;
        case ConversionFailure::DateOutOfRange:
            return 242;
    }
    // Fallback for a value outside the enum's listed members.
    return 0;
}

std::string_view SqlStateOf(ConversionFailure failure) {
    switch (failure) {
        case ConversionFailure::NotConvertible:
            return "22018";
        case ConversionFailure::Overflow:
            return "22003";
        case ConversionFailure::Truncated:
            return "22001";
        case ConversionFailure::InvalidDate:
            return "22007";
        case ConversionFailure::DateOutOfRange:
            return "22008";
    }
    return "22000";
}

FailureText FailureMessage(ConversionFailure failure, const SqlType& to, std::string_view table,
                           std::string_view column) {
    // The suffix names the column and table and ends the sentence.
    const std::string where =
        " (column '" + std::string(column) + "' of table '" + std::string(table) + "').";
    const std::string type = TypeName(to);
    switch (failure) {
        case ConversionFailure::NotConvertible:
            return {"Conversion failed when converting the value '", "' to data type " + type + where};
        case ConversionFailure::Overflow:
            return {"Arithmetic overflow error converting the value '", "' to data type " + type + where};
        case ConversionFailure::Truncated:
            return {"String or binary data would be truncated: the value '",
                    "' does not fit " + type + where};
        case ConversionFailure::InvalidDate:
            return {"Conversion failed when converting date and/or time from character string '",
                    "'" + where};
        case ConversionFailure::DateOutOfRange:
            return {"The conversion of the value '",
                    "' to data type " + type + " resulted in an out-of-range value" + where};
    }
    return {};
}

ConversionError::ConversionError(ConversionFailure failure, std::string message)
    : automation::ComError(automation::E_FAIL, {}, std::move(message)), failure_(failure) {}

Variant ConvertColumnValue(const Variant& value, const SqlType& from, const SqlType& to,
                           std::string_view table, std::string_view column) {
    // Null returns before the families are looked at, even for a change kChanges would refuse. The
    // caller must check ColumnChangeRefused first.
    if (value.IsNull()) return value;
    const Conversion c{value, from, to, table, column};
    switch (FamilyOf(to)) {
        case Family::Integer:
            return c.ToInteger();
        case Family::Bit:
            return c.ToBit();
        case Family::Exact:
            return c.ToExact();
        case Family::Money:
            return c.ToMoney();
        case Family::Approximate:
            return c.ToApproximate();
        case Family::Character:
        case Family::LargeText:
            return c.ToText();
        case Family::DateTime:
            return c.ToDateTime();
        case Family::Binary:
            return c.ToBinary();
        case Family::Guid:
            return c.ToGuid();
    }
    return value;
}

std::pair<std::string, std::string> ValueBounds(const SqlType& to) {
    switch (to.base) {
        case Base::TinyInt:
            return {"0", "255"};
        case Base::SmallInt:
            return {"-32768", "32767"};
        case Base::Int:
            return {"-2147483648", "2147483647"};
        case Base::Money:
            return {"-922337203685477.5808", "922337203685477.5807"};
        case Base::SmallMoney:
            return {"-214748.3648", "214748.3647"};
        default:
            // Covers bigint and any other base; only integer and money targets ask for bounds.
            return {"-9223372036854775808", "9223372036854775807"};
    }
}

std::pair<std::int64_t, std::int64_t> SecondsBounds(const SqlType& to) {
    // 65536 days from 1900-01-01, less one minute: the last minute smalldatetime holds.
    if (IsSmall(to)) return {0, 65536LL * 86400 - 60};  // 1900-01-01 to 2079-06-06 23:59
    // From 1753-01-01 to the last second before 10000-01-01.
    return {(DaysFromCivil(1753, 1, 1) - kEpochDays) * 86400,
            (DaysFromCivil(10000, 1, 1) - kEpochDays) * 86400 - 1};
}

}  // namespace tsql
