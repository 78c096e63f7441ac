/*
 * Implements, as SQLite scalar functions, the T-SQL string, date, arithmetic, LIKE and object-id
 * behaviours, and registers them on a connection. Each function first returns Null when any
 * argument is Null, then reads its arguments through TextOf or BytesOf and writes its result
 * through SQLite's result calls, copying bytes with SQLITE_TRANSIENT. CharacterStarts counts
 * positions on UTF-8 characters, and CHARINDEX, REVERSE, LEN, SUBSTRING and the LIKE matcher all
 * build on it. The arithmetic functions share NumberOf, which converts text the way the server
 * does, and report a failed conversion with the server's message.
 */
#include "ado/sqlite/TsqlFunctions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ado/tsql/StoredDateTime.h"
#include "automation/NoCase.h"

namespace ado::sqlite {
namespace {

// Every function is registered deterministic, so SQLite may fold repeated calls with the same
// arguments, and innocuous, which lets SQLite allow it in views and triggers even with
// trusted_schema off.
constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;

// True when any of the argc arguments is Null; every function checks this first so that it can
// return Null before converting anything.
bool AnyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

// sqlite3_value_text is called before sqlite3_value_bytes so that the byte count is that of the
// converted UTF-8 text; a null pointer gives an empty view.
std::string_view TextOf(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(v)))
                : std::string_view();
}

// A zero-length blob may yield a null pointer, which becomes an empty view.
std::string_view BytesOf(sqlite3_value* v) {
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(v));
    return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(v)))
                 : std::string_view();
}

// A null data pointer would make SQLite's result Null, so an empty view passes "" to keep the
// result an empty text; SQLITE_TRANSIENT makes SQLite copy the bytes, since the caller's string
// may die on return.
void ResultText(sqlite3_context* ctx, std::string_view text) {
    sqlite3_result_text(ctx, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
}

// Byte offsets at which the UTF-8 characters of `s` begin, and s.size() at the end.
std::vector<std::size_t> CharacterStarts(std::string_view s) {
    std::vector<std::size_t> starts;
    starts.reserve(s.size() + 1);
    // Every byte that is not a continuation byte (10xxxxxx) starts a character; for "aé" (61 C3
    // A9) the result is {0, 1, 3}.
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(s.size());
    return starts;
}

std::size_t CharacterCount(std::string_view s) {
    // One fewer than the starts, because the last entry is the end offset; an empty string gives
    // 0.
    return CharacterStarts(s).size() - 1;
}

// CHARINDEX(find, text[, start]).
void CharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    // find is compared byte for byte, case ignored, at each character start of text, so a match
    // never begins inside a multi-byte character.
    std::string find(TextOf(argv[0]));
    std::string_view text = TextOf(argv[1]);
    std::vector<std::size_t> starts = CharacterStarts(text);
    std::size_t from = 0;
    if (argc == 3) {
        // start is 1-based: 0, negative values and 1 all search from the first character, and
        // start 3 gives from 2.
        sqlite3_int64 start = sqlite3_value_int64(argv[2]);
        if (start > 1) from = static_cast<std::size_t>(start - 1);
    }
    // An empty find, or a start past the last character, gives 0 without searching; from >= count
    // also covers empty text.
    if (find.empty() || from >= starts.size() - 1) return sqlite3_result_int(ctx, 0);
    for (std::size_t c = from; c + 1 < starts.size(); ++c) {
        std::size_t at = starts[c];
        // Once fewer bytes remain than find holds, no later start can match, so the search stops.
        if (text.size() - at < find.size()) break;
        // The answer is the character index plus 1: finding "b" in "aéb" matches at c 2 and
        // returns 3.
        if (automation::EqualsNoCase(text.substr(at, find.size()), find))
            return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(c + 1));
    }
    sqlite3_result_int(ctx, 0);
}

void Reverse(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    std::string_view text = TextOf(argv[0]);
    std::vector<std::size_t> starts = CharacterStarts(text);
    std::string reversed;
    reversed.reserve(text.size());
    // Walks the starts backwards, appending each character's bytes whole so that multi-byte
    // characters keep their byte order; empty text has starts {0} and the loop does not run.
    for (std::size_t c = starts.size() - 1; c > 0; --c)
        reversed.append(text.substr(starts[c - 1], starts[c] - starts[c - 1]));
    ResultText(ctx, reversed);
}

// LEN: characters without the trailing blanks.
void Len(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    std::string_view text = TextOf(argv[0]);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Only spaces are trimmed, and only at the end, so ' ab  ' gives 3.
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(CharacterCount(text)));
}

// Counts UTF-16 code units: one per character, and two for a four-byte lead byte (0xF0 and above),
// which needs a surrogate pair.
std::size_t Utf16Units(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

void DataLength(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    // Only a second argument of 2 asks for the text's length in UTF-16; any other value keeps
    // UTF-8 byte counts.
    bool unicode = argc == 2 && sqlite3_value_int(argv[1]) == 2;
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_INTEGER: {
            // An integer counts 4 bytes when it fits a 32-bit int and 8 otherwise, so 3000000000
            // gives 8.
            sqlite3_int64 v = sqlite3_value_int64(argv[0]);
            return sqlite3_result_int(ctx, v >= std::numeric_limits<std::int32_t>::min() &&
                                                   v <= std::numeric_limits<std::int32_t>::max()
                                               ? 4
                                               : 8);
        }
        case SQLITE_FLOAT:
            return sqlite3_result_int(ctx, 8);
        case SQLITE_BLOB:
            return sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
        // Only text reaches here, since Null was excluded; 'é' gives 2 either way (two UTF-8
        // bytes, or one UTF-16 unit doubled), while a four-byte character gives 4 either way.
        default: {
            std::string_view text = TextOf(argv[0]);
            sqlite3_result_int64(ctx,
                                 static_cast<sqlite3_int64>(unicode ? 2 * Utf16Units(text) : text.size()));
        }
    }
}

// SUBSTRING(text, start, length): the characters at positions start .. start + length - 1 that
// exist (positions count from 1).
void Substring(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    sqlite3_int64 start = sqlite3_value_int64(argv[1]);
    sqlite3_int64 length = sqlite3_value_int64(argv[2]);
    // Only a negative length fails; a length of zero gives an empty result.
    if (length < 0)
        return sqlite3_result_error(ctx, "Invalid length parameter passed to the substring function.", -1);
    // A start before 1 still spends its positions from the length, so SUBSTRING('abc', 0, 2) gives
    // 'a': first is 1 and end is 2.
    sqlite3_int64 first = std::max<sqlite3_int64>(start, 1);
    // start + length is clamped at the largest int64 instead of overflowing.
    sqlite3_int64 end = start > std::numeric_limits<sqlite3_int64>::max() - length
                            ? std::numeric_limits<sqlite3_int64>::max()
                            : start + length;  // exclusive
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        std::string_view bytes = BytesOf(argv[0]);
        auto size = static_cast<sqlite3_int64>(bytes.size());
        // last is exclusive and capped one past the final byte; first >= last means nothing is
        // left, which gives an empty blob rather than Null.
        sqlite3_int64 last = std::min(end, size + 1);
        if (first >= last) return sqlite3_result_zeroblob(ctx, 0);
        // first - 1 turns the 1-based position into a byte offset; last - first is at most the
        // blob's size.
        return sqlite3_result_blob(ctx, bytes.data() + first - 1, static_cast<int>(last - first),
                                   SQLITE_TRANSIENT);
    }
    std::string_view text = TextOf(argv[0]);
    std::vector<std::size_t> starts = CharacterStarts(text);
    auto count = static_cast<sqlite3_int64>(starts.size() - 1);
    // The same clamping counted in characters; starts maps a 1-based position p to the byte offset
    // starts[p - 1], and starts[count] is the end of text, so last - 1 may equal count.
    sqlite3_int64 last = std::min(end, count + 1);
    if (first >= last) return ResultText(ctx, {});
    std::size_t from = starts[static_cast<std::size_t>(first - 1)];
    std::size_t to = starts[static_cast<std::size_t>(last - 1)];
    ResultText(ctx, text.substr(from, to - from));
}

void DateTime(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            // The server counts days from 1900-01-01, the automation date from 1899-12-30.
            automation::Date date{sqlite3_value_double(argv[0]) + 2.0};
            // The fraction carries the time of day, so 1.5 is 1900-01-02 at noon.
            return ResultText(ctx, tsql::StoredDateTime(date));
        }
        case SQLITE_TEXT:
            // Text that StoredDateTime accepts is rewritten into the stored form; text it rejects
            // falls through to the server's conversion error, as does a blob.
            if (auto stored = tsql::StoredDateTime(TextOf(argv[0]))) return ResultText(ctx, *stored);
            [[fallthrough]];
        default:
            sqlite3_result_error(
                ctx, "Conversion failed when converting date and/or time from character string.", -1);
    }
}

// A value as a number the way the server converts text to a number; nothing when it does not.
struct Number {
    // True when i holds the value, false when d does.
    bool integer;
    sqlite3_int64 i;
    double d;
};

// Integers and reals are taken as they are; any type other than text, such as a blob, yields
// nothing.
std::optional<Number> NumberOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return Number{true, sqlite3_value_int64(v), 0};
        case SQLITE_FLOAT:
            return Number{false, 0, sqlite3_value_double(v)};
        case SQLITE_TEXT: {
            std::string text(TextOf(v));
            std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
            // Empty text, or text of spaces only, counts as integer 0.
            if (b == std::string::npos) return Number{true, 0, 0};
            text = text.substr(b, e - b + 1);
            char* end = nullptr;
            errno = 0;
            // strtoll is tried first so that integer text stays exact; it must consume the whole
            // trimmed text without a range error, otherwise '1.5' or an out-of-range integer goes
            // on to strtod.
            long long i = std::strtoll(text.c_str(), &end, 10);
            if (end && *end == '\0' && errno == 0) return Number{true, i, 0};
            double d = std::strtod(text.c_str(), &end);
            // strtod must consume all of it too, and text containing x, X, n or N is refused, so
            // the hex, infinity and NaN spellings that strtod reads are not numbers.
            if (end && *end == '\0' && text.find_first_of("xXnN") == std::string::npos)
                return Number{false, 0, d};
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// The value is named as text in the message; sqlite3_result_error copies the message, so the local
// string may go.
void ConversionError(sqlite3_context* ctx, sqlite3_value* v) {
    std::string message =
        "Conversion failed when converting the varchar value '" + std::string(TextOf(v)) + "' to a number.";
    sqlite3_result_error(ctx, message.c_str(), -1);
}

// a / b (`remainder` false) or a % b, as the server computes them: on integers in integers.
void DivideOrRemainder(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool remainder) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    auto a = NumberOf(argv[0]);
    if (!a) return ConversionError(ctx, argv[0]);
    auto b = NumberOf(argv[1]);
    if (!b) return ConversionError(ctx, argv[1]);
    // An integer divisor is tested as an integer and a real one as a real; either zero fails
    // before any division.
    if (b->integer ? b->i == 0 : b->d == 0.0)
        return sqlite3_result_error(ctx, "Divide by zero error encountered.", -1);
    if (a->integer && b->integer) {
        // INT64_MIN / -1 does not fit in int64, so the quotient is an overflow error while the
        // remainder is given as 0 without dividing.
        if (a->i == std::numeric_limits<sqlite3_int64>::min() && b->i == -1)
            return remainder ? sqlite3_result_int64(ctx, 0)
                             : sqlite3_result_error(ctx, "Arithmetic overflow error.", -1);
        // C++ division truncates toward zero and % takes the sign of a: -7 / 2 is -3 and -7 % 2 is
        // -1.
        return sqlite3_result_int64(ctx, remainder ? a->i % b->i : a->i / b->i);
    }
    // With any real operand both become doubles; fmod keeps the sign of x, so fmod(-7.5, 2) is
    // -1.5.
    double x = a->integer ? static_cast<double>(a->i) : a->d;
    double y = b->integer ? static_cast<double>(b->i) : b->d;
    sqlite3_result_double(ctx, remainder ? std::fmod(x, y) : x / y);
}

void Divide(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    DivideOrRemainder(ctx, argc, argv, false);
}
void Modulo(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    DivideOrRemainder(ctx, argc, argv, true);
}

// a ^ b on whole numbers, each operand converted as SQLite's | and & convert it.
void Xor(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) ^ sqlite3_value_int64(argv[1]));
}

void Add(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
    // Two texts concatenate and two blobs join their bytes; any other mix goes to numeric
    // addition, with text converted by NumberOf.
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
        std::string joined(TextOf(argv[0]));
        joined += TextOf(argv[1]);
        return ResultText(ctx, joined);
    }
    if (ta == SQLITE_BLOB && tb == SQLITE_BLOB) {
        std::string joined(BytesOf(argv[0]));
        joined += BytesOf(argv[1]);
        return sqlite3_result_blob(ctx, joined.data(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
    }
    auto a = NumberOf(argv[0]);
    if (!a) return ConversionError(ctx, argv[0]);
    auto b = NumberOf(argv[1]);
    if (!b) return ConversionError(ctx, argv[1]);
    sqlite3_int64 sum = 0;
    // Integer addition stays exact unless it overflows int64; then the sum is taken in doubles, so
    // INT64_MAX + 1 gives about 9.22e18 as a real.
    if (a->integer && b->integer && !__builtin_add_overflow(a->i, b->i, &sum))
        return sqlite3_result_int64(ctx, sum);
    double x = a->integer ? static_cast<double>(a->i) : a->d;
    double y = b->integer ? static_cast<double>(b->i) : b->d;
    sqlite3_result_double(ctx, x + y);
}

// The server's LIKE: % any run, _ one character, [abc] [a-z] [^abc] one of a set, `escape`
// taking the next character as it stands; ASCII letters compare without regard to case.
class LikeMatcher {
  public:
    // Both strings are split into UTF-8 characters once, so p and v below index characters; the
    // views point into the caller's text, which must outlive the matcher.
    LikeMatcher(std::string_view value, std::string_view pattern, std::optional<char> escape)
        : value_(CharactersOf(value)), pattern_(CharactersOf(pattern)), escape_(escape) {}

    bool Matches() { return Match(0, 0); }

  private:
    static std::vector<std::string_view> CharactersOf(std::string_view s) {
        std::vector<std::size_t> starts = CharacterStarts(s);
        std::vector<std::string_view> chars;
        chars.reserve(starts.size());
        for (std::size_t i = 0; i + 1 < starts.size(); ++i)
            chars.push_back(s.substr(starts[i], starts[i + 1] - starts[i]));
        return chars;
    }
    static bool Same(std::string_view a, std::string_view b) { return automation::EqualsNoCase(a, b); }
    // A one-byte character gives its case-folded byte and a multi-byte one gives '\0', so ranges
    // only ever match single-byte characters.
    static char Folded(std::string_view c) { return c.size() == 1 ? automation::FoldAscii(c[0]) : '\0'; }

    // A pattern character is the escape only when it is that single byte.
    bool IsEscape(std::size_t p) const {
        return escape_ && pattern_[p].size() == 1 && pattern_[p][0] == *escape_;
    }

    // Matches a [set] at pattern_[p] against value character `c`; answers the position after it.
    std::optional<std::size_t> Set(std::size_t p, std::string_view c, bool& matched) const {
        // q walks the members after the [ and an optional ^; a ] right at first counts as a
        // member, so '[]a]' holds ']' and 'a'.
        std::size_t q = p + 1;
        bool negate = q < pattern_.size() && pattern_[q] == "^";
        if (negate) ++q;
        matched = false;
        std::size_t first = q;
        while (q < pattern_.size() && (pattern_[q] != "]" || q == first)) {
            // x-y is a range only when a third member that is not ] follows, so '[a-]' holds 'a'
            // and '-'.
            if (q + 2 < pattern_.size() && pattern_[q + 1] == "-" && pattern_[q + 2] != "]") {
                char lo = Folded(pattern_[q]), hi = Folded(pattern_[q + 2]), x = Folded(c);
                // Ranges compare folded bytes, so [A-C] matches 'b'.
                if (lo && hi && x && lo <= x && x <= hi) matched = true;
                q += 3;
            } else {
                if (Same(pattern_[q], c)) matched = true;
                ++q;
            }
        }
        if (q >= pattern_.size()) return std::nullopt;  // no closing ]: the [ is an ordinary character
        if (negate) matched = !matched;
        return q + 1;
    }

    bool Match(std::size_t p, std::size_t v) {
        while (p < pattern_.size()) {
            std::string_view pc = pattern_[p];
            // An escape in the last pattern position has nothing to escape, and the branches below
            // treat it as an ordinary pattern character.
            if (IsEscape(p) && p + 1 < pattern_.size()) {
                if (v >= value_.size() || !Same(pattern_[p + 1], value_[v])) return false;
                p += 2;
                ++v;
            } else if (pc == "%") {
                while (p < pattern_.size() && pattern_[p] == "%") ++p;
                // A run of % collapses to one; when it ends the pattern, any rest of the value
                // matches.
                if (p == pattern_.size()) return true;
                // Tries the rest of the pattern at every value position, the end included, by
                // recursion; the first success answers true.
                for (std::size_t k = v; k <= value_.size(); ++k)
                    if (Match(p, k)) return true;
                return false;
            } else if (pc == "_") {
                if (v >= value_.size()) return false;
                ++p;
                ++v;
            } else if (pc == "[") {
                if (v >= value_.size()) return false;
                bool matched = false;
                if (auto next = Set(p, value_[v], matched)) {
                    // A set that does not hold the character fails the match; a set that does
                    // consumes one value character.
                    if (!matched) return false;
                    p = *next;
                } else {
                    if (!Same(pc, value_[v])) return false;
                    ++p;
                }
                ++v;
            } else {
                if (v >= value_.size() || !Same(pc, value_[v])) return false;
                ++p;
                ++v;
            }
        }
        // The pattern is used up, so it matches only if the value is too.
        return v == value_.size();
    }

    std::vector<std::string_view> value_, pattern_;
    std::optional<char> escape_;
};

void Like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    std::optional<char> escape;
    if (argc == 3) {
        std::string_view e = TextOf(argv[2]);
        // The escape must be exactly one byte, so empty text or a multi-byte character gives the
        // server's error.
        if (e.size() != 1)
            return sqlite3_result_error(
                ctx, "The invalid escape character was specified in a LIKE predicate.", -1);
        escape = e[0];
    }
    // The match becomes 1 or 0 for SQLite to use as the predicate's truth.
    sqlite3_result_int(ctx, LikeMatcher(TextOf(argv[0]), TextOf(argv[1]), escape).Matches() ? 1 : 0);
}

// A positive 31-bit number for a table name, the same for every spelling of the name's case.
void ObjectNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    // Each case-folded byte is xored in and then multiplied in 32 bits, so 'Orders' and 'ORDERS'
    // give the same number.
    std::uint32_t h = 2166136261u;
    for (char c : TextOf(argv[0])) {
        h ^= static_cast<unsigned char>(automation::FoldAscii(c));
        h *= 16777619u;
    }
    // Masking to 31 bits keeps the number positive, and 0 becomes 1 so that no name yields zero.
    h &= 0x7fffffffu;
    sqlite3_result_int64(ctx, h == 0 ? 1 : h);
}

void Register(sqlite3* db, const char* name, int args,
              void (*function)(sqlite3_context*, int, sqlite3_value**)) {
    // No user data, step, final or destructor is passed: each is a plain scalar function.
    sqlite3_create_function_v2(db, name, args, kFlags, nullptr, function, nullptr, nullptr, nullptr);
}

}  // namespace

void RegisterTsqlFunctions(sqlite3* db) {
    // Each name and argument count is its own registration, so the 2- and 3-argument forms are two
    // entries sharing one function, which tells them apart by argc.
    Register(db, "charindex", 2, CharIndex);
    Register(db, "charindex", 3, CharIndex);
    Register(db, "reverse", 1, Reverse);
    Register(db, "len", 1, Len);
    Register(db, "datalength", 1, DataLength);
    Register(db, "datalength", 2, DataLength);
    Register(db, "tsql_substring", 3, Substring);
    Register(db, "tsql_datetime", 1, DateTime);
    Register(db, "tsql_divide", 2, Divide);
    Register(db, "tsql_modulo", 2, Modulo);
    Register(db, "tsql_add", 2, Add);
    Register(db, "tsql_xor", 2, Xor);
    Register(db, "tsql_like", 2, Like);
    Register(db, "tsql_like", 3, Like);
    Register(db, "tsql_object_number", 1, ObjectNumber);
}

}  // namespace ado::sqlite
