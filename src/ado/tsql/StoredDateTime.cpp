/*
 * Writes a date's parts as zero-padded "YYYY-MM-DD HH:MM:SS" text, and brings any text that
 * Date::Parse reads to that same form.
 */
#include "ado/tsql/StoredDateTime.h"

#include <cstdio>

namespace tsql {

std::string StoredDateTime(const automation::Date& date) {
    automation::Date::Parts p = date.ToParts();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    return text;
}

std::optional<std::string> StoredDateTime(std::string_view text) {
    std::optional<automation::Date> date = automation::Date::Parse(text);
    // Text that is no date yields nothing rather than an error, so the caller chooses what to do
    // with it.
    if (!date) return std::nullopt;
    return StoredDateTime(*date);
}

}  // namespace tsql
