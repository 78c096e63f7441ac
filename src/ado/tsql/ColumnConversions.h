#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ado/tsql/SqlType.h"
#include "automation/ComError.h"
#include "automation/Variant.h"

namespace tsql {

// What ALTER TABLE ... ALTER COLUMN does with the values of a column whose type changes, as the
// server does it. One table of type families says which changes are allowed at all; the values of
// an allowed change are converted one by one, and a value that does not convert or fit fails the
// statement. ConvertColumnValue converts in C++ (for a provider that copies the rows itself); a
// renderer that converts in SQL writes its expression after the same rules and limits, and the
// conversion table test holds both to the same outcomes. Free functions over plain values; any
// thread.

// The groups of column types that convert alike. A char type of unlimited length counts as large
// text and every binary type as binary: one backend cannot tell them apart in its catalogue, and
// both must decide alike.
enum class TypeFamily {
    Integer,  // tinyint, smallint, int, bigint
    Bit,
    Exact,        // decimal, numeric
    Money,        // money, smallmoney
    Approximate,  // float, real
    Character,    // char, varchar, nchar, nvarchar of a given length
    LargeText,    // text, ntext, varchar(max), nvarchar(max)
    DateTime,     // datetime, smalldatetime
    Binary,       // binary, varbinary, image
    Guid,         // uniqueidentifier
};
TypeFamily FamilyOf(const SqlType& type);

// Why ALTER COLUMN refuses to change column `column` from type `from` to type `to`, whatever its
// values ("Column 'F11' cannot change from datetime to bit: implicit conversion from data type
// datetime to bit is not allowed"); nothing when the change converts the values.
std::optional<std::string> ColumnChangeRefused(const SqlType& from, const SqlType& to,
                                               std::string_view column);
// The server's error number of such a refusal (257, or 206 where the types never convert).
int RefusalNativeError(const SqlType& from, const SqlType& to);

// Why one value fails to convert.
enum class ConversionFailure {
    NotConvertible,  // text that is no number or identifier (245, SQL state 22018)
    Overflow,        // beyond the new type's range or precision (8115, 22003)
    Truncated,       // text or bytes longer than the new length (8152, 22001)
    InvalidDate,     // text that is no date (241, 22007)
    DateOutOfRange,  // a date outside the new type's range (242, 22008)
};
int NativeErrorOf(ConversionFailure failure);
std::string_view SqlStateOf(ConversionFailure failure);

// The message of a failed value: the text before and after the value it names.
struct FailureText {
    std::string before;
    std::string after;
    std::string With(std::string_view value) const { return before + std::string(value) + after; }
};
FailureText FailureMessage(ConversionFailure failure, const SqlType& to, std::string_view table,
                           std::string_view column);

// A value that does not convert; number E_FAIL, the message of FailureMessage.
class ConversionError : public automation::ComError {
  public:
    ConversionError(ConversionFailure failure, std::string message);
    ConversionFailure Failure() const { return failure_; }

  private:
    ConversionFailure failure_;
};

// The value of column `column` of `table`, declared `from`, as a column declared `to` holds it
// (the change must be one that ColumnChangeRefused allows; `value` is of the Variant type that
// `from` reads as). Null stays Null. The result is a plain automation value: integers as VT_I8,
// bit as VT_BOOL, decimal and money as their exact text ("12.50"), float and real as VT_R8, dates
// as VT_DATE, text as VT_BSTR, bytes as a byte array. Throws ConversionError.
automation::Variant ConvertColumnValue(const automation::Variant& value, const SqlType& from,
                                       const SqlType& to, std::string_view table, std::string_view column);

// ---- the rules a renderer writes in SQL --------------------------------------------------------

// What text must look like, after its leading and trailing blanks are removed, to convert; the
// same regular expression serves C++ (ECMAScript) and PostgreSQL. Text to an integer, bit, money
// or float that is empty converts to 0, and to a date to 1900-01-01; text to decimal or to an
// identifier must not be empty. Text to bit may also be "true" or "false" in any case.
inline constexpr std::string_view kIntegerText = "^[+-]?[0-9]+$";
inline constexpr std::string_view kExactText = "^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)$";
inline constexpr std::string_view kFloatText = "^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?$";
inline constexpr std::string_view kDateText =
    "^[0-9]{4}-[0-9]{2}-[0-9]{2}([ T][0-9]{2}:[0-9]{2}(:[0-9]{2}([.][0-9]{1,3})?)?)?$";
inline constexpr std::string_view kGuidText =
    "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$";

// The smallest and largest value of an integer or money type, as exact text ("-32768", "32767").
std::pair<std::string, std::string> ValueBounds(const SqlType& to);
// The first and last second of a date type, counted from 1900-01-01 00:00:00. A number becomes a
// date as days from 1900-01-01 (the fraction the time of day), rounded to the second (to the
// minute for smalldatetime); datetime becomes smalldatetime rounded to the minute.
std::pair<std::int64_t, std::int64_t> SecondsBounds(const SqlType& to);
// The largest magnitude a real holds.
inline constexpr std::string_view kRealMaximum = "3.40282346638529e+38";

}  // namespace tsql
