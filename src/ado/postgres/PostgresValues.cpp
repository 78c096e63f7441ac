/*
 * Converts values between automation Variants and PostgreSQL's text format in both directions.
 * ParameterText turns each Variant kind into text that PostgreSQL can parse as whatever type the
 * statement gives the parameter. TypeOfOid maps a result column's type OID and modifier to a T-SQL
 * type. ReadValue parses a field's text according to the ADO type of its column, using the helpers
 * below for integers, timestamps and hex bytea. Any field text that does not parse as its column's
 * type ends in Unreadable.
 */
#include "ado/postgres/PostgresValues.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "ado/postgres/PostgresError.h"
#include "automation/ChangeType.h"
#include "automation/ComError.h"
#include "automation/Date.h"
#include "automation/Decimal.h"

namespace ado::postgres {

using automation::Variant;
using Base = tsql::SqlType::Base;

namespace {

// Type OIDs of pg_type that results carry (fixed since PostgreSQL 7).
enum : unsigned {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
    kUuid = 2950,
    kName = 19,
};

// Every read failure ends here: E_FAIL with native error 245 and SQL state 22018, quoting the text
// together with the column's name and ADO type number.
[[noreturn]] void Unreadable(const ColumnInfo& info, std::string_view text) {
    throw ProviderError(ErrorInfo{automation::E_FAIL, std::string(kErrorSource),
                                  "Conversion failed when reading the value '" + std::string(text) +
                                      "' of column '" + info.Name + "' as ADO type " +
                                      std::to_string(info.Type) + ".",
                                  245, "22018"});
}

template <typename T>
Variant Integer(std::string_view text, const ColumnInfo& info) {
    T value{};
    // from_chars must consume the whole text: "12a" stops at 'a', so end falls short and the read
    // fails. A number outside T's range sets ec instead, for example "300" read as uint8_t.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) Unreadable(info, text);
    return Variant(value);
}

// "YYYY-MM-DD[ HH:MM:SS[.ffffff]]" as PostgreSQL writes timestamp and date (ISO DateStyle).
std::optional<automation::Date> ParseTimestamp(std::string_view text) {
    automation::Date::Parts p;
    int fraction = 0, digits = 0;
    // n is 3 for a date alone and 6 for a date with a time; any other count, such as a text that
    // does not start with a date, gives nothing.
    int n = std::sscanf(std::string(text).c_str(), "%d-%d-%d %d:%d:%d", &p.year, &p.month, &p.day, &p.hour,
                        &p.minute, &p.second);
    if (n != 3 && n != 6) return std::nullopt;
    // Only the first three fraction digits are used, padded to milliseconds: ".5" becomes 500 and
    // ".123456" becomes 123.
    if (std::size_t dot = text.find('.'); dot != std::string_view::npos) {
        for (std::size_t i = dot + 1; i < text.size() && digits < 3 && text[i] >= '0' && text[i] <= '9';
             ++i) {
            fraction = fraction * 10 + (text[i] - '0');
            ++digits;
        }
        for (; digits < 3; ++digits) fraction *= 10;
    }
    auto date = automation::Date::FromParts(p);
    // The serial counts days, so milliseconds divided by 86,400,000 give the part of a day. For
    // example, ".25" gives 250 / 86,400,000 ≈ 0.0000029, added in the direction of the serial's
    // sign. A zero fraction or a failed FromParts leaves the result unchanged.
    if (date && fraction) date->serial += (date->serial < 0 ? -1.0 : 1.0) * fraction / 86'400'000.0;
    return date;
}

Variant Bytes(std::string_view text, const ColumnInfo& info) {
    // bytea's hex form is "\x" followed by two digits per byte, so a valid text always has an even
    // length. For example, "\x0aff" has length 6, reserves 6 / 2 - 1 = 2 bytes and reads {0x0a,
    // 0xff}. A bare "\x" gives an empty array.
    if (!text.starts_with("\\x") || text.size() % 2) Unreadable(info, text);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2 - 1);
    for (std::size_t i = 2; i < text.size(); i += 2) {
        std::uint8_t b = 0;
        auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, b, 16);
        if (ec != std::errc{} || end != text.data() + i + 2) Unreadable(info, text);
        bytes.push_back(b);
    }
    return Variant(automation::ByteArray{0, std::move(bytes)});
}

}  // namespace

// index is used only in the error message. Floats are widened to double and printed with 17
// significant digits so that the value reads back unchanged; 0.1, for instance, is sent as
// "0.10000000000000001".
std::optional<std::string> ParameterText(const Variant& value, int index) {
    using namespace automation;
    switch (value.Type()) {
        case VT_EMPTY:
        case VT_NULL:
            return std::nullopt;
        case VT_BOOL:
            return value.Get<bool>() ? "1" : "0";
        case VT_R4:
        case VT_R8: {
            char text[32];
            std::snprintf(text, sizeof text, "%.17g", value.ToDouble());
            return text;
        }
        case VT_CY:
            return FormatCurrency(value.Get<Currency>());
        case VT_DECIMAL:
            return value.Get<Decimal>().ToString();
        case VT_DATE: {
            const Date date = value.Get<Date>();
            const Date::Parts p = date.ToParts();
            char text[40];
            // The date is written from its parts down to whole seconds.
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                          p.minute, p.second);
            return text;
        }
        case VT_BSTR:
            return value.Get<std::string>();
        case VT_BYTE_ARRAY: {
            static constexpr char kHex[] = "0123456789abcdef";
            // Each byte becomes two lowercase hex digits, high nibble first: {0x0a, 0xff} gives
            // "\x0aff", the same form that Bytes reads back.
            std::string text = "\\x";
            for (std::uint8_t b : value.Get<ByteArray>().bytes) {
                text += kHex[b >> 4];
                text += kHex[b & 15];
            }
            return text;
        }
        case VT_I2:
        case VT_I4:
        case VT_I8:
        case VT_UI1:
            return value.ToString();
        default:
            // Every Variant kind not listed above, such as an object or a variant array, is
            // rejected with native error 0 and SQL state 07006.
            throw ProviderError(ErrorInfo{E_FAIL, std::string(kErrorSource),
                                          "Parameter " + std::to_string(index) + " holds a value of type " +
                                              std::to_string(value.Type()) +
                                              " that cannot be stored in the database.",
                                          0, "07006"});
    }
}

std::optional<tsql::SqlType> TypeOfOid(unsigned oid, int typmod) {
    tsql::SqlType t;
    switch (oid) {
        case kBool:
            t.base = Base::Bit;
            break;
        case kInt2:
            t.base = Base::SmallInt;
            break;
        case kInt4:
        case kOid:
            t.base = Base::Int;
            break;
        case kInt8:
            t.base = Base::BigInt;
            break;
        case kFloat4:
            t.base = Base::Real;
            break;
        case kFloat8:
            t.base = Base::Float;
            break;
        case kNumeric:
            t.base = Base::Numeric;
            // numeric's modifier holds (precision << 16 | scale) + 4. For numeric(10,2), typmod
            // 655366 minus 4 is 655362; shifting right by 16 gives 10 and masking the low 16 bits
            // gives 2. An unconstrained numeric has a modifier below 4.
            if (typmod >= 4) {
                t.precision = ((typmod - 4) >> 16) & 0xffff;
                t.scale = (typmod - 4) & 0xffff;
            } else {
                t.precision = 38;
                t.scale = -1;  // as the value has it
            }
            break;
        case kVarchar:
        case kBpchar:
            t.base = oid == kVarchar ? Base::VarChar : Base::Char;
            // A character modifier is the length plus 4, so varchar(50) arrives as 54. With no
            // modifier, varchar becomes length -1, while bpchar becomes length 1.
            t.length = typmod >= 4 ? typmod - 4 : -1;
            if (t.length < 0 && oid == kBpchar) t.length = 1;
            break;
        case kText:
        case kName:
            t.base = Base::VarChar;
            t.length = -1;
            break;
        case kDate:
        case kTimestamp:
        case kTimestampTz:
            t.base = Base::DateTime;
            break;
        case kBytea:
            t.base = Base::VarBinary;
            t.length = -1;
            break;
        case kUuid:
            t.base = Base::UniqueIdentifier;
            break;
        default:
            return std::nullopt;
    }
    return t;
}

Variant ReadValue(const PGresult* result, int row, int column, const ColumnInfo& info) {
    using namespace automation;
    // The null test must come first, because libpq returns an empty string for a null field, which
    // would otherwise read as an empty value.
    if (PQgetisnull(result, row, column)) return Variant::Null();
    const std::string_view text(PQgetvalue(result, row, column),
                                static_cast<std::size_t>(PQgetlength(result, row, column)));
    switch (info.Type) {
        case adBoolean:
            // "t" is how PostgreSQL prints a bool, and "1" is how the smallint-based bit domain
            // prints. Any other text reads as false.
            return Variant(text == "t" || text == "1" || text == "true");
        case adUnsignedTinyInt:
            return Integer<std::uint8_t>(text, info);
        case adSmallInt:
            return Integer<std::int16_t>(text, info);
        case adInteger:
            return Integer<std::int32_t>(text, info);
        case adBigInt:
            return Integer<std::int64_t>(text, info);
        case adSingle:
        case adDouble: {
            const std::string s(text);
            char* end = nullptr;
            const double d = std::strtod(s.c_str(), &end);
            if (end != s.c_str() + s.size()) Unreadable(info, text);
            return info.Type == adSingle ? Variant(static_cast<float>(d)) : Variant(d);
        }
        case adNumeric:
        case adDecimal:
        case adVarNumeric:
        case adCurrency: {
            std::optional<Decimal> d = Decimal::Parse(text);
            if (!d) Unreadable(info, text);
            if (info.Type != adCurrency) return Variant(*d);
            // The text is first read as a Decimal and then narrowed to currency. A value that
            // currency cannot hold raises ComError, which is reported as an unreadable value.
            try {
                return ChangeType(Variant(*d), VT_CY);
            } catch (const ComError&) {
                Unreadable(info, text);
            }
        }
        case adDBTimeStamp:
        case adDate:
        case adDBDate:
        case adDBTime: {
            std::optional<Date> date = ParseTimestamp(text);
            if (!date) Unreadable(info, text);
            return Variant(*date);
        }
        case adBinary:
        case adVarBinary:
        case adLongVarBinary:
            return Bytes(text, info);
        default:
            // Text, uuid and every type outside the subset arrive here and are kept as the raw
            // string.
            return Variant(std::string(text));
    }
}

}  // namespace ado::postgres
