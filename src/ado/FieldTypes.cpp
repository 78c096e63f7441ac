/*
 * Builds ADO column descriptions (ColumnInfo) either from a declared T-SQL type or from the kind
 * of values a column holds, and maps each ADO data type to the Variant type its values come back
 * as. Every description goes through Make, which narrows precision and scale to bytes and defaults
 * both to 255 for types that take neither. Length supplies the defined size of the sized character
 * and binary types.
 */
#include "ado/FieldTypes.h"

#include <climits>

#include "automation/VarType.h"

namespace ado {
namespace {

using Base = tsql::SqlType::Base;

// Text, binary, bit and GUID columns take the 255 defaults for precision and scale, as do the
// value-based helpers below for text and binary.
ColumnInfo Make(std::string name, DataTypeEnum type, std::int32_t size, int precision = 255,
                int scale = 255) {
    return ColumnInfo{std::move(name), type, size, static_cast<std::uint8_t>(precision),
                      static_cast<std::uint8_t>(scale)};
}

// A positive length is kept, a negative one (the (max) form) gives INT_MAX, and 0 gives 8000:
// VarChar(50) is 50 and Char with length 0 is 8000.
std::int32_t Length(const tsql::SqlType& t) {
    return t.length > 0 ? t.length : t.length < 0 ? INT_MAX : 8000;
}

}  // namespace

ColumnInfo ColumnOf(std::string name, const tsql::SqlType& t) {
    // A base that no case names falls through to the adVariant description after the switch.
    switch (t.base) {
        case Base::TinyInt:
            return Make(std::move(name), adUnsignedTinyInt, 1, 3);
        case Base::SmallInt:
            return Make(std::move(name), adSmallInt, 2, 5);
        case Base::Int:
            return Make(std::move(name), adInteger, 4, 10);
        case Base::BigInt:
            return Make(std::move(name), adBigInt, 8, 19);
        case Base::Bit:
            return Make(std::move(name), adBoolean, 2);
        case Base::Decimal:
        case Base::Numeric:
            // A precision of 0 or less becomes 18, while the scale passes through as declared:
            // Decimal(10,2) gives precision 10 and scale 2.
            return Make(std::move(name), adNumeric, 19, t.precision > 0 ? t.precision : 18, t.scale);
        case Base::Money:
            return Make(std::move(name), adCurrency, 8, 19);
        case Base::SmallMoney:
            return Make(std::move(name), adCurrency, 8, 10);
        case Base::Float:
            return Make(std::move(name), adDouble, 8, 15);
        case Base::Real:
            return Make(std::move(name), adSingle, 4, 7);
        case Base::Char:
            return Make(std::move(name), adChar, Length(t));
        case Base::VarChar:  // (max) is a long type, as the server's provider reports it
            // The (max) check comes before Length, so the result is a long type and not adVarChar
            // with size INT_MAX.
            if (t.length < 0) return Make(std::move(name), adLongVarChar, INT_MAX);
            return Make(std::move(name), adVarChar, Length(t));
        case Base::NChar:
            return Make(std::move(name), adWChar, Length(t));
        case Base::NVarChar:
            // The wide long types take INT_MAX / 2 as their defined size rather than INT_MAX, the
            // same as NText below.
            if (t.length < 0) return Make(std::move(name), adLongVarWChar, INT_MAX / 2);
            return Make(std::move(name), adVarWChar, Length(t));
        case Base::Text:
            return Make(std::move(name), adLongVarChar, INT_MAX);
        case Base::NText:
            return Make(std::move(name), adLongVarWChar, INT_MAX / 2);
        case Base::DateTime:
            // Both date types are 16-byte adDBTimeStamp. DateTime has precision 23 and scale 3,
            // and SmallDateTime has precision 16 and scale 0.
            return Make(std::move(name), adDBTimeStamp, 16, 23, 3);
        case Base::SmallDateTime:
            return Make(std::move(name), adDBTimeStamp, 16, 16, 0);
        case Base::Binary:
            return Make(std::move(name), adBinary, Length(t));
        case Base::VarBinary:
            if (t.length < 0) return Make(std::move(name), adLongVarBinary, INT_MAX);
            return Make(std::move(name), adVarBinary, Length(t));
        case Base::Image:
            return Make(std::move(name), adLongVarBinary, INT_MAX);
        case Base::UniqueIdentifier:
            return Make(std::move(name), adGUID, 16);
    }
    // This is reached only for a base the switch does not name; such a column is described as
    // adVariant with size 0.
    return Make(std::move(name), adVariant, 0);
}

// These sizes and precisions match what ColumnOf gives Int and BigInt, so an undeclared integer
// column looks like a declared one.
ColumnInfo IntegerColumn(std::string name, bool fitsInt32) {
    return fitsInt32 ? Make(std::move(name), adInteger, 4, 10) : Make(std::move(name), adBigInt, 8, 19);
}
ColumnInfo DoubleColumn(std::string name) {
    return Make(std::move(name), adDouble, 8, 15);
}
// A longest of 0 or less still gives a defined size of 1.
ColumnInfo TextColumn(std::string name, std::int32_t longest) {
    return Make(std::move(name), adVarChar, longest > 0 ? longest : 1);
}
ColumnInfo BinaryColumn(std::string name) {
    return Make(std::move(name), adLongVarBinary, INT_MAX);
}

// adGUID comes back as text along with the character types. adEmpty, adVariant and any type not
// named give VT_EMPTY, which Parameter::BoundValue takes to mean the value is left unconverted.
std::uint16_t VarTypeOf(DataTypeEnum type) {
    using namespace automation;
    switch (type) {
        case adTinyInt:
        case adSmallInt:
            return VT_I2;
        case adInteger:
            return VT_I4;
        case adBigInt:
            return VT_I8;
        case adUnsignedTinyInt:
            return VT_UI1;
        case adSingle:
            return VT_R4;
        case adDouble:
            return VT_R8;
        case adCurrency:
            return VT_CY;
        case adDecimal:
        case adNumeric:
        case adVarNumeric:
            return VT_DECIMAL;
        case adBoolean:
            return VT_BOOL;
        case adDate:
        case adDBDate:
        case adDBTime:
        case adDBTimeStamp:
            return VT_DATE;
        case adBSTR:
        case adChar:
        case adVarChar:
        case adLongVarChar:
        case adWChar:
        case adVarWChar:
        case adLongVarWChar:
        case adGUID:
            return VT_BSTR;
        case adBinary:
        case adVarBinary:
        case adLongVarBinary:
            return VT_BYTE_ARRAY;
        case adError:
            return VT_ERROR;
        case adEmpty:
        case adVariant:
            return VT_EMPTY;
    }
    return VT_EMPTY;
}

}  // namespace ado
