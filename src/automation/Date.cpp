/*
 * Converts between automation date serials, calendar parts and text. FromParts folds overflowing
 * months, days and seconds into a day number counted from 1899-12-30 plus a seconds count, and
 * SerialOf encodes them; ToParts reverses this, rounding the time to the second. Parse runs a
 * left-to-right scanner over the text: ScanDay tries each date form and rewinds on failure,
 * ScanTime reads the clock part, and only blanks may follow. The calendar helpers count days from
 * 1970-01-01, so kEpochFromUnix shifts their results to the automation epoch.
 */
#include "automation/Date.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "automation/NoCase.h"

namespace automation {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Subtracting this constant turns a day count from 1970-01-01 into a day count from the automation
// epoch.
constexpr std::int64_t kEpochFromUnix = -25569;  // 1899-12-30 counted in days from 1970-01-01
// FromParts rejects day numbers outside these two ends, and ToParts clamps serials to them.
constexpr std::int64_t kFirstDay = -657434;      // 0100-01-01
constexpr std::int64_t kLastDay = 2958465;       // 9999-12-31

// Division that rounds toward negative infinity, unlike C++'s truncating "/": FloorDiv(-1, 12) is
// -1 and FloorDiv(-86401, 86400) is -2. Carrying months and seconds backwards depends on this.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days from 1970-01-01 to a day of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Shifts the year so it starts in March, which puts the leap day at its end. Each era is a
    // 400-year block, floored for negative years.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(y - era * 400);
    // The month is indexed from March (0) to February (11), and (153 * index + 2) / 5 gives the
    // days before that month. For example, March gives 0 and April gives 31.
    const unsigned dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Rebases the count from 0000-03-01 to 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// Inverse of DaysFromCivil: splits the day count into 400-year eras, then years within the era,
// then a March-based day of year. January and February belong to the following civil year, hence
// the "+ (month <= 2)".
void CivilFromDays(std::int64_t z, Date::Parts& p) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(z - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    p.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    p.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    p.year = static_cast<int>(static_cast<std::int64_t>(yearOfEra) + era * 400 + (p.month <= 2));
}

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1..12 to index the table; ScanDay checks the month before it calls this.
    return m == 2 && IsLeapYear(y) ? 29 : kDays[static_cast<std::size_t>(m - 1)];
}

// The serial of a day (counted from 1899-12-30) and the seconds into it. Before the epoch the
// day is negative and the time still counts forward from its midnight, so it is subtracted.
double SerialOf(std::int64_t day, double seconds) {
    const double fraction = seconds / static_cast<double>(kSecondsPerDay);
    // For example, day -1 at 06:00 gives -1 - 0.25 = -1.25.
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

// Reads the pieces of a date text from left to right.
class DateScanner {
  public:
    explicit DateScanner(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    std::size_t Position() const { return pos_; }
    // Lets ScanDay and ScanTime undo a partial match so that another form can be tried from the
    // same place.
    void Restore(std::size_t pos) { pos_ = pos; }

    bool Eat(char c) {
        if (Peek() != c) return false;
        ++pos_;
        return true;
    }
    bool SkipBlanks() {
        const std::size_t start = pos_;
        while (Peek() == ' ' || Peek() == '\t') ++pos_;
        return pos_ != start;
    }
    // An unsigned number of one to nine digits, with its digit count.
    bool Number(int& value, int& digits) {
        value = 0;
        digits = 0;
        while (Peek() >= '0' && Peek() <= '9') {
            // More than nine digits fails, which keeps the value within int. The digit count lets
            // callers recognise two-digit years and require two-digit minutes.
            if (++digits > 9) return false;
            value = value * 10 + (text_[pos_++] - '0');
        }
        return digits > 0;
    }
    // Reads ASCII letters only. When there are none it returns an empty view, for which
    // MonthOfName answers 0.
    std::string_view Word() {
        const std::size_t start = pos_;
        while ((Peek() >= 'a' && Peek() <= 'z') || (Peek() >= 'A' && Peek() <= 'Z')) ++pos_;
        return text_.substr(start, pos_ - start);
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Month 1..12 of an English month name or its first three letters, any case; 0 otherwise.
int MonthOfName(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kNames = {
        "january", "february", "march",     "april",   "may",      "june",
        "july",    "august",   "september", "october", "november", "december"};
    // Accepts a full name or a prefix of exactly three letters, so "Sept" matches nothing.
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (EqualsNoCase(word, kNames[i]) || (word.size() == 3 && EqualsNoCase(word, kNames[i].substr(0, 3))))
            return static_cast<int>(i + 1);
    return 0;
}

// A year as written: one or two digits fall in 1930..2029.
int YearOf(int value, int digits) {
    // For example, 29 gives 2029 and 30 gives 1930. Three or more digits are taken literally, so
    // "024" is year 24 and later fails the year-100 check.
    if (digits <= 2) return value < 30 ? 2000 + value : 1900 + value;
    return value;
}

// The date part: "Y-M-D" or "Y/M/D" (four-digit year first), "M/D/Y" or "M-D-Y", "D-Mon-Y",
// "D Mon Y", "Mon D, Y" or "Mon D Y". Leaves the scanner where it was when none matches.
std::optional<Date::Parts> ScanDay(DateScanner& in) {
    const std::size_t start = in.Position();
    Date::Parts p;
    int a = 0, aDigits = 0, b = 0, bDigits = 0, c = 0, cDigits = 0;
    bool matched = false;
    if (in.Number(a, aDigits)) {
        const char separator = in.Peek();
        if (separator == '-' || separator == '/') {
            in.Eat(separator);
            if (in.Number(b, bDigits)) {
                // The second separator must be the same as the first, so "2024-03/01" fails.
                matched = in.Eat(separator) && in.Number(c, cDigits);
                // A first number of three or more digits is read as the year (Y-M-D). Otherwise
                // the month comes first (M-D-Y), so "3/1/2024" is March 1.
                if (aDigits >= 3)
                    p = {YearOf(a, aDigits), b, c};
                else
                    p = {YearOf(c, cDigits), a, b};
            } else {
                // A month name in place of the middle number, as in "1-Mar-2024".
                const int month = MonthOfName(in.Word());
                matched = month != 0 && in.Eat(separator) && in.Number(c, cDigits);
                p = {YearOf(c, cDigits), month, a};
            }
        } else if (in.SkipBlanks()) {
            const int month = MonthOfName(in.Word());
            matched = month != 0 && in.SkipBlanks() && in.Number(c, cDigits);
            p = {YearOf(c, cDigits), month, a};
        }
    } else if (const int month = MonthOfName(in.Word()); month != 0) {
        in.SkipBlanks();
        if (in.Number(a, aDigits)) {
            const bool comma = in.Eat(',');
            matched = (in.SkipBlanks() || comma) && in.Number(c, cDigits);
            p = {YearOf(c, cDigits), month, a};
        }
    }
    // Parts are filled even on partial matches, so this is the single check of the match and the
    // ranges. DaysInMonth is reached only after the month is known to be 1..12.
    const bool valid = matched && p.year >= 100 && p.year <= 9999 && p.month >= 1 && p.month <= 12 &&
                       p.day >= 1 && p.day <= DaysInMonth(p.year, p.month);
    if (!valid) {
        // Rewinding lets Parse try a bare time from the original position; "13:45", for example,
        // fails here as a date.
        in.Restore(start);
        return std::nullopt;
    }
    return p;
}

// The time part "H:MM", "H:MM:SS" or "H:MM:SS.fff", optionally followed by AM or PM; the
// seconds into the day.
std::optional<double> ScanTime(DateScanner& in) {
    int hour = 0, minute = 0, second = 0, digits = 0;
    // The hour takes one or two digits and needs a colon; minutes and seconds need exactly two
    // digits.
    if (!in.Number(hour, digits) || digits > 2 || !in.Eat(':')) return std::nullopt;
    if (!in.Number(minute, digits) || digits != 2) return std::nullopt;
    double fraction = 0;
    if (in.Eat(':')) {
        if (!in.Number(second, digits) || digits != 2) return std::nullopt;
        if (in.Eat('.')) {
            double unit = 0.1;
            // Any number of fraction digits is read, each worth a tenth of the one before, so
            // ".25" adds 0.25.
            for (; in.Peek() >= '0' && in.Peek() <= '9'; unit /= 10) {
                fraction += unit * (in.Peek() - '0');
                in.Eat(in.Peek());
            }
        }
    }
    // The position before the blanks is saved so that a word that is not AM or PM is left in place
    // for Parse to reject.
    const std::size_t beforeSuffix = in.Position();
    in.SkipBlanks();
    const std::string_view suffix = in.Word();
    if (EqualsNoCase(suffix, "am") || EqualsNoCase(suffix, "pm")) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // 12 AM maps to hour 0, 12 PM to 12, and 1 PM to 13.
        hour = hour % 12 + (EqualsNoCase(suffix, "pm") ? 12 : 0);
    } else {
        in.Restore(beforeSuffix);
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return hour * 3600.0 + minute * 60.0 + second + fraction;
}

// Pads with zeros up to the width, so (7, 2) gives "07". Digits are produced least significant
// first, hence the reverse copy.
void AppendNumber(std::string& out, int value, int width) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i) out += '0';
    while (n > 0) out += digits[--n];
}

}  // namespace

std::optional<Date> Date::FromParts(const Parts& p) {
    // Normalises the month with floor division: month 13 of 2023 becomes January 2024, and month 0
    // becomes December of the year before.
    const std::int64_t monthIndex = static_cast<std::int64_t>(p.month) - 1;
    const std::int64_t year = p.year + FloorDiv(monthIndex, 12);
    const auto month = static_cast<unsigned>(monthIndex - FloorDiv(monthIndex, 12) * 12 + 1);
    // Far outside the calendar's range; keeps the day arithmetic within 64 bits.
    if (year < -1'000'000 || year > 1'000'000) return std::nullopt;
    // Extra days need no loop, because they are added to the first of the month: 30 February 2023
    // is February 1 plus 29 days, which is March 2.
    std::int64_t day =
        DaysFromCivil(year, month, 1) - kEpochFromUnix + (static_cast<std::int64_t>(p.day) - 1);
    std::int64_t seconds =
        static_cast<std::int64_t>(p.hour) * 3600 + static_cast<std::int64_t>(p.minute) * 60 + p.second;
    // Seconds may be negative or longer than a day, and flooring carries whole days. Hour 25 moves
    // to 01:00 of the next day, and second -1 moves to 23:59:59 of the day before.
    const std::int64_t carriedDays = FloorDiv(seconds, kSecondsPerDay);
    day += carriedDays;
    seconds -= carriedDays * kSecondsPerDay;
    // The range is checked after the carry, so it applies to the final day.
    if (day < kFirstDay || day > kLastDay) return std::nullopt;
    return Date{SerialOf(day, static_cast<double>(seconds))};
}

Date::Parts Date::ToParts() const {
    // Serials outside the calendar's range (no conversion makes one) are held to its ends.
    constexpr double kLastSecond = static_cast<double>(kSecondsPerDay - 1) / kSecondsPerDay;
    constexpr double kLowest = static_cast<double>(kFirstDay) - kLastSecond;
    constexpr double kHighest = static_cast<double>(kLastDay) + kLastSecond;
    // Clamping to just under one second beyond each end keeps the parts within the calendar. NaN
    // is read as the epoch.
    const double s = std::isnan(serial) ? 0.0 : std::clamp(serial, kLowest, kHighest);
    // The day is truncated toward zero, as SerialOf encodes it. For -1.25 the day is -1, and the
    // 0.25 remainder is 06:00 after that day's midnight.
    std::int64_t day = static_cast<std::int64_t>(std::trunc(s));
    std::int64_t seconds = std::llround(std::fabs(s - static_cast<double>(day)) * kSecondsPerDay);
    // Rounding can reach a full day (a time of 23:59:59.6 rounds to 86400 seconds), which becomes
    // midnight of the following day.
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        ++day;
    }
    Parts p;
    // CivilFromDays counts from 1970-01-01, so the epoch shift is undone here.
    CivilFromDays(day + kEpochFromUnix, p);
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    return p;
}

std::string Date::ToString() const {
    const Parts p = ToParts();
    std::string text;
    text.reserve(19);
    AppendNumber(text, p.year, 4);
    text += '-';
    AppendNumber(text, p.month, 2);
    text += '-';
    AppendNumber(text, p.day, 2);
    // The time is left out only when it rounds to exactly midnight.
    if (p.hour != 0 || p.minute != 0 || p.second != 0) {
        text += ' ';
        AppendNumber(text, p.hour, 2);
        text += ':';
        AppendNumber(text, p.minute, 2);
        text += ':';
        AppendNumber(text, p.second, 2);
    }
    return text;
}

std::optional<Date> Date::Parse(std::string_view text) {
    DateScanner in(text);
    in.SkipBlanks();
    std::optional<Parts> day = ScanDay(in);
    double seconds = 0;
    if (!day) {
        // A time alone is a time on the day of the epoch.
        const auto time = ScanTime(in);
        if (!time) return std::nullopt;
        // Default Parts are 1899-12-30, day 0 of the serial, so "06:00" parses to 0.25.
        day = Parts{};
        seconds = *time;
    } else if (in.Eat('T') || (in.SkipBlanks() && !in.AtEnd())) {
        const auto time = ScanTime(in);
        if (!time) return std::nullopt;
        seconds = *time;
    }
    in.SkipBlanks();
    // Anything left over, such as stray letters or a second time, rejects the whole text.
    if (!in.AtEnd()) return std::nullopt;
    // ScanDay has already checked the date against years 100..9999, so no range check is repeated
    // here.
    const std::int64_t dayNumber =
        DaysFromCivil(day->year, static_cast<unsigned>(day->month), static_cast<unsigned>(day->day)) -
        kEpochFromUnix;
    return Date{SerialOf(dayNumber, seconds)};
}

}  // namespace automation
