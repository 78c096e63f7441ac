#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "automation/Date.h"

namespace tsql {

// How a datetime value is kept on a backend without a date type (SQLite): as the text
// "YYYY-MM-DD HH:MM:SS" (always with the time, seconds whole). Text in this form sorts and
// compares as the dates do, so the SQLite rendering compares datetime columns as text: providers
// must store every datetime value (bound parameters included) in exactly this form, and the
// renderer turns text literals that meet a datetime column into it.
std::string StoredDateTime(const automation::Date& date);
// The stored form of a date written as text in any form that automation::Date::Parse reads;
// nothing when the text is no date.
std::optional<std::string> StoredDateTime(std::string_view text);

}  // namespace tsql
