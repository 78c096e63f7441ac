#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace automation {

// The automation date: days since 1899-12-30, the time of day as the fraction (for a date before
// the epoch the fraction still counts forward from midnight, as automation dates do).
struct Date {
    double serial = 0.0;

    struct Parts {
        int year = 1899, month = 12, day = 30;
        int hour = 0, minute = 0, second = 0;
    };

    // Builds a date from parts; days and months beyond their range carry forward (29 February
    // of a common year is 1 March, month 13 is January of the next year). Empty when the result
    // lies outside the years 100..9999.
    static std::optional<Date> FromParts(const Parts& p);
    // Date and time of this serial, the time rounded to the second.
    Parts ToParts() const;
    // "YYYY-MM-DD HH:MM:SS", or "YYYY-MM-DD" when the time is midnight.
    std::string ToString() const;
    // ISO forms ("2024-03-01", "2024-03-01 13:45:00", "2024-03-01T13:45:00"), "2024/3/1",
    // "3/1/2024" (month first), "1-Mar-2024", "March 1, 2024", each with an optional time
    // "H:MM[:SS] [AM|PM]". Empty when the text is not a date.
    static std::optional<Date> Parse(std::string_view text);

    friend bool operator==(const Date&, const Date&) = default;
};

}  // namespace automation
