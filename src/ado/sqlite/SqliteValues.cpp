/*
 * Converts values both ways between automation Variants and SQLite statements. BindValue writes a
 * Variant into a statement parameter, and ReadNatural returns a column's value exactly as SQLite
 * stores it. ReadValue reshapes a stored value into the Variant type of an ADO column type, and
 * falls back to ChangeType where it has no direct path. ConvertForColumn applies a declared T-SQL
 * type's length and precision checks before a value is stored, and DeclaredType turns a column
 * declaration into such a type. Exact numbers go through WithScale, and every failure is raised as
 * ProviderError through one helper.
 */
#include "ado/sqlite/SqliteValues.h"

#include <limits>

#include "ado/FieldTypes.h"
#include "ado/ProviderError.h"
#include "ado/tsql/StoredDateTime.h"
#include "automation/ChangeType.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"

namespace ado::sqlite {

using automation::Decimal;
using automation::Variant;

namespace {

// With only two arguments the error carries SQL state 22018 and native error 245; callers pass
// their own pair for truncation (22001), overflow (22003) and unbindable parameters (07006).
[[noreturn]] void ConversionFailed(std::string_view source, const std::string& what,
                                   const std::string& sqlState = "22018", std::int32_t native = 245) {
    throw ProviderError(ErrorInfo{automation::E_FAIL, std::string(source), what, native, sqlState});
}

// The count comes from sqlite3_column_bytes after sqlite3_column_text, so it is the length of the
// UTF-8 text and embedded NUL bytes are kept. A null pointer, as for SQL NULL, gives an empty
// string.
std::string TextOf(sqlite3_stmt* s, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

// A decimal with exactly `scale` decimals: rounded half away from zero when it has more (as a
// decimal column stores a value), padded with zeros when it has fewer.
std::optional<Decimal> WithScale(const Decimal& d, int scale) {
    if (d.scale == scale) return d;
    std::string text = d.ToString();
    if (d.scale < scale) {
        if (d.scale == 0) text += '.';
        text.append(static_cast<std::size_t>(scale - d.scale), '0');
        return Decimal::Parse(text);
    }
    // Rounding works on the magnitude and puts the sign back at the end, which makes it half away
    // from zero for negatives too.
    const bool negative = text.starts_with('-');
    std::string digits = text.substr(negative ? 1 : 0);
    const std::size_t point = digits.find('.');
    digits.erase(point, 1);  // d.scale > scale >= 0: there is a point
    // keep is the digits before the point plus `scale` decimals, and the first dropped digit
    // decides the rounding. Example: 1.235 to scale 2 gives the digits 1235 and keep 3; the
    // dropped 5 rounds up, so 123 becomes 124 and the result is 1.24.
    const std::size_t keep = point + static_cast<std::size_t>(scale);
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    // The round-up carries leftwards, and a carry out of the first digit adds a leading 1.
    // Example: 9.96 to scale 1 goes 996, then 99, then 00, then 100, and ends as 10.0.
    for (std::size_t i = digits.size(); up && i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
            if (i == 0) digits.insert(digits.begin(), '1');
        } else {
            ++digits[i];
            break;
        }
    }
    const std::size_t integral = digits.size() - static_cast<std::size_t>(scale);
    std::string result = (negative ? "-" : "") + (integral ? digits.substr(0, integral) : std::string("0"));
    if (scale > 0) result += "." + digits.substr(integral);
    return Decimal::Parse(result);
}

// The stored number of a decimal or currency column as a decimal (reals through their 15-digit
// text, as SQLite writes them).
std::optional<Decimal> StoredDecimal(sqlite3_stmt* s, int i) {
    // Integers convert exactly. Reals and text both go through the column's text, so a real
    // becomes the digits SQLite renders for it. A blob gives nothing, which ReadValue reports as a
    // conversion failure.
    switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER:
            return Decimal::FromInt64(sqlite3_column_int64(s, i));
        case SQLITE_FLOAT:
        case SQLITE_TEXT:
            return Decimal::Parse(TextOf(s, i));
        default:
            return std::nullopt;
    }
}

// Used only in error messages; a value whose conversion to text throws is named by its type number
// instead.
std::string Describe(const Variant& v) {
    try {
        return v.ToString();
    } catch (const automation::ComError&) {
        return "(type " + std::to_string(v.Type()) + ")";
    }
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte character
// counts once; char lengths are checked in characters, not bytes.
std::size_t Characters(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

void BindValue(sqlite3_stmt* statement, int index, const Variant& value, std::string_view source) {
    using namespace automation;
    int rc = SQLITE_OK;
    switch (value.Type()) {
        case VT_EMPTY:
        case VT_NULL:
            rc = sqlite3_bind_null(statement, index);
            break;
        case VT_I2:
            rc = sqlite3_bind_int(statement, index, value.Get<std::int16_t>());
            break;
        case VT_I4:
            rc = sqlite3_bind_int(statement, index, value.Get<std::int32_t>());
            break;
        case VT_I8:
            rc = sqlite3_bind_int64(statement, index, value.Get<std::int64_t>());
            break;
        case VT_UI1:
            rc = sqlite3_bind_int(statement, index, value.Get<std::uint8_t>());
            break;
        case VT_BOOL:
            rc = sqlite3_bind_int(statement, index, value.Get<bool>() ? 1 : 0);
            break;
        case VT_R4:
            rc = sqlite3_bind_double(statement, index, value.Get<float>());
            break;
        case VT_R8:
            rc = sqlite3_bind_double(statement, index, value.Get<double>());
            break;
        case VT_CY:
        case VT_DECIMAL: {
            // Currency and decimal are bound as exact text, not as doubles, so no digits are lost.
            // SQLITE_TRANSIENT makes SQLite copy the text, because the local string dies at the
            // end of the case; dates below are bound the same way.
            const std::string text = value.Type() == VT_CY ? FormatCurrency(value.Get<Currency>())
                                                           : value.Get<Decimal>().ToString();
            rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        case VT_DATE: {
            const std::string text = tsql::StoredDateTime(value.Get<Date>());
            rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        case VT_BSTR: {
            const std::string& text = value.Get<std::string>();
            rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                                   SQLITE_STATIC);
            break;
        }
        case VT_BYTE_ARRAY: {
            const auto& bytes = value.Get<ByteArray>().bytes;
            rc = sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()),
                                   SQLITE_STATIC);
            break;
        }
        // A type with no stored form is refused with state 07006 before any bind is tried.
        default:
            ConversionFailed(source,
                             "Parameter " + std::to_string(index) + " holds a value of type " +
                                 std::to_string(value.Type()) + " that cannot be stored in the database.",
                             "07006", 0);
    }
    // A failed bind, such as an index beyond the statement's parameter count, reports SQLite's
    // result code as the native error.
    if (rc != SQLITE_OK) {
        throw ProviderError(ErrorInfo{
            E_FAIL, std::string(source),
            std::string("Cannot bind parameter ") + std::to_string(index) + ": " + sqlite3_errstr(rc), rc,
            "07009"});
    }
}

Variant ReadNatural(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER:
            return Variant(static_cast<std::int64_t>(sqlite3_column_int64(s, i)));
        case SQLITE_FLOAT:
            return Variant(sqlite3_column_double(s, i));
        case SQLITE_TEXT:
            return Variant(TextOf(s, i));
        case SQLITE_BLOB: {
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, i));
            const auto n = static_cast<std::size_t>(sqlite3_column_bytes(s, i));
            return Variant(automation::ByteArray{0, std::vector<std::uint8_t>(p, p + n)});
        }
        default:
            return Variant::Null();
    }
}

Variant ReadValue(sqlite3_stmt* s, int i, const ColumnInfo& column, std::string_view source) {
    using namespace automation;
    const int stored = sqlite3_column_type(s, i);
    if (stored == SQLITE_NULL) return Variant::Null();
    // Both lambdas name the value as stored, not as requested. convert is the fallback for each
    // case without a direct path, and it turns a ComError from ChangeType into a conversion
    // failure naming the column.
    auto failed = [&](const Variant& natural) -> Variant {
        ConversionFailed(source, "Conversion failed when reading the value '" + Describe(natural) +
                                     "' of column '" + column.Name + "' as ADO type " +
                                     std::to_string(column.Type) + ".");
    };
    auto convert = [&](std::uint16_t vt) {
        Variant natural = ReadNatural(s, i);
        try {
            return ChangeType(natural, vt);
        } catch (const ComError&) {
            return failed(natural);
        }
    };
    switch (column.Type) {
        case adInteger:
            // Only integers within the 32-bit range are taken directly; a larger integer, a real
            // or text is left to ChangeType.
            if (stored == SQLITE_INTEGER) {
                const std::int64_t v = sqlite3_column_int64(s, i);
                if (v >= std::numeric_limits<std::int32_t>::min() &&
                    v <= std::numeric_limits<std::int32_t>::max())
                    return Variant(static_cast<std::int32_t>(v));
            }
            return convert(VT_I4);
        case adBigInt:
            if (stored == SQLITE_INTEGER)
                return Variant(static_cast<std::int64_t>(sqlite3_column_int64(s, i)));
            return convert(VT_I8);
        case adBoolean:
            if (stored == SQLITE_INTEGER) return Variant(sqlite3_column_int64(s, i) != 0);
            return convert(VT_BOOL);
        case adDouble:
            if (stored == SQLITE_INTEGER || stored == SQLITE_FLOAT)
                return Variant(sqlite3_column_double(s, i));
            return convert(VT_R8);
        case adNumeric:
        case adDecimal:
        case adVarNumeric:
        case adCurrency: {
            // Decimals are forced to the column's declared scale, so a stored integer 1 in a
            // decimal(5,2) column reads as 1.00. Currency skips the rescaling and is converted by
            // ChangeType.
            std::optional<Decimal> d = StoredDecimal(s, i);
            if (column.Type != adCurrency && d) d = WithScale(*d, column.NumericScale);
            if (!d) return failed(ReadNatural(s, i));
            if (column.Type != adCurrency) return Variant(*d);
            try {
                return ChangeType(Variant(*d), VT_CY);
            } catch (const ComError&) {
                return failed(ReadNatural(s, i));
            }
        }
        case adDBTimeStamp:
        case adDate:
        case adDBDate:
        case adDBTime:
            // Text that does not parse as a date fails at once instead of going through
            // ChangeType; numbers stored in a date column are converted by ChangeType.
            if (stored == SQLITE_TEXT) {
                if (auto date = Date::Parse(TextOf(s, i))) return Variant(*date);
                return failed(ReadNatural(s, i));
            }
            return convert(VT_DATE);
        case adChar:
        case adWChar: {
            // Fixed-length text comes back padded with blanks to its length.
            std::string text = TextOf(s, i);
            // The padding counts characters: a char(5) value stored as 'é', which is two bytes,
            // gets four blanks.
            const std::size_t length = Characters(text);
            if (column.DefinedSize > 0 && length < static_cast<std::size_t>(column.DefinedSize))
                text.append(static_cast<std::size_t>(column.DefinedSize) - length, ' ');
            return Variant(std::move(text));
        }
        case adVarChar:
        case adLongVarChar:
        case adVarWChar:
        case adLongVarWChar:
        case adBSTR:
        case adGUID:
            return Variant(TextOf(s, i));
        case adBinary:
        case adVarBinary:
        case adLongVarBinary: {
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, i));
            const auto n = static_cast<std::size_t>(sqlite3_column_bytes(s, i));
            return Variant(ByteArray{0, std::vector<std::uint8_t>(p, p + n)});
        }
        default: {
            // An ADO type with no Variant mapping (VT_EMPTY) is returned as stored.
            const std::uint16_t vt = VarTypeOf(column.Type);
            return vt == VT_EMPTY ? ReadNatural(s, i) : convert(vt);
        }
    }
}

Variant ConvertForColumn(const Variant& value, const tsql::SqlType& type, const std::string& column,
                         std::string_view source) {
    using namespace automation;
    if (value.IsNull()) return value;
    const ColumnInfo info = ColumnOf(column, type);
    Variant converted;
    try {
        converted = ChangeType(value, VarTypeOf(info.Type));
    } catch (const ComError&) {
        ConversionFailed(source, "Conversion failed when converting the value '" + Describe(value) +
                                     "' of column '" + column + "' to " + type.ToString() + ".");
    }
    // Text length is checked after conversion, in characters. A length of 0 or less is not
    // checked. Example: 'abcdef' for a varchar(5) column fails with 22001.
    if (type.IsText() && type.length > 0 &&
        Characters(converted.Get<std::string>()) > static_cast<std::size_t>(type.length))
        ConversionFailed(source, "String or binary data would be truncated (column '" + column + "').",
                         "22001", 8152);
    // The value is first rounded to the column's scale; then its integral digits, without the
    // sign, are compared with precision minus scale. Example: for decimal(5,2), 1234.5 becomes
    // 1234.50, which has 4 integral digits against 3 allowed, so it fails with 22003. 123.456
    // becomes 123.46 and passes.
    if (converted.Holds<Decimal>()) {
        std::optional<Decimal> d = WithScale(converted.Get<Decimal>(), info.NumericScale);
        const std::string digits = d ? d->ToString() : std::string();
        const std::size_t point = digits.find('.');
        const std::size_t integral =
            (point == std::string::npos ? digits.size() : point) - (digits.starts_with('-') ? 1 : 0);
        if (!d || static_cast<int>(integral) > info.Precision - info.NumericScale)
            ConversionFailed(source,
                             "Arithmetic overflow error converting the value '" + Describe(value) +
                                 "' of column '" + column + "' to data type " + type.ToString() + ".",
                             "22003", 8115);
        converted = Variant(*d);
    }
    return converted;
}

std::optional<tsql::SqlType> DeclaredType(const char* declaration) {
    // The T-SQL parser is tried first, so only names it rejects fall to the affinity tests below.
    if (!declaration || !*declaration) return std::nullopt;
    if (auto t = tsql::SqlType::Parse(declaration)) return t;
    // SQLite's own names, by the rules of its type affinity.
    const std::string upper = automation::UpperAscii(declaration);
    tsql::SqlType t;
    // The tests run in affinity order, so INT wins: FLOATING POINT contains INT and becomes
    // BigInt, not Float. A name matching none of them gives nothing.
    if (upper.find("INT") != std::string::npos) {
        t.base = tsql::SqlType::Base::BigInt;
    } else if (upper.find("CHAR") != std::string::npos || upper.find("CLOB") != std::string::npos ||
               upper.find("TEXT") != std::string::npos) {
        t.base = tsql::SqlType::Base::Text;
    } else if (upper.find("BLOB") != std::string::npos) {
        t.base = tsql::SqlType::Base::Image;
    } else if (upper.find("REAL") != std::string::npos || upper.find("FLOA") != std::string::npos ||
               upper.find("DOUB") != std::string::npos) {
        t.base = tsql::SqlType::Base::Float;
    } else {
        return std::nullopt;
    }
    return t;
}

}  // namespace ado::sqlite
