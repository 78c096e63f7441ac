/*
 * Checks one column value before it is bound and normalises it in place. VarTypeOfDataType picks
 * the automation type for an ADO type; CheckVariant turns Null or Empty into a required error or
 * Null, converts the value to that type, and then measures text and byte arrays against the size.
 * Every failure goes out through Raise with the CheckVariant source and the column named.
 */
#include "builder/ValueChecks.h"

#include <string>

#include "ado/DataTypeEnum.h"
#include "automation/ChangeType.h"
#include "automation/ComError.h"
#include "automation/Utility.h"
#include "frame/ErrorNumbers.h"

namespace dozud {
namespace {

using automation::ComError;
using automation::Variant;

// The column part of every description: "col" gives "Variable ='col'".
std::string Naming(std::string_view variable) {
    return "Variable ='" + std::string(variable) + "'";
}

[[noreturn]] void Raise(std::int32_t number, std::string description) {
    throw ComError(number, std::string(kCheckVariantSource), std::move(description));
}

// A value that is not there: refused when required, else stored as Null.
void MissingValue(std::string_view variable, Variant& value, bool required) {
    if (required) Raise(errFieldRequired, Naming(variable));
    // Empty becomes Null as well, so missing values reach the binding as Null.
    value = Variant::Null();
}

// Each byte gives two upper-case hex digits after "0x": bytes 0x0A and 0xFF give "0x0AFF".
std::string HexText(const automation::ByteArray& array) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    text.reserve(2 + array.bytes.size() * 2);
    for (const std::uint8_t b : array.bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

void ConvertInPlace(std::string_view variable, Variant& value, std::uint16_t varType) {
    try {
        value = automation::ChangeType(value, varType);
    } catch (const ComError& e) {
        // Mismatch and overflow statuses of the conversion map to the component's own numbers; any
        // other failure keeps its status.
        const std::int32_t number = e.Number() == automation::DISP_E_TYPEMISMATCH ? errTypeMismatch
                                    : e.Number() == automation::DISP_E_OVERFLOW   ? errOverflow
                                                                                  : e.Number();
        Raise(number, Naming(variable));
    }
}

}  // namespace

std::uint16_t VarTypeOfDataType(std::int32_t DataType) {
    using namespace ado;
    using namespace automation;
    switch (DataType) {
        case adSmallInt:
            return VT_I2;
        case adInteger:
            return VT_I4;
        case adSingle:
            return VT_R4;
        case adDouble:
            return VT_R8;
        case adCurrency:
            return VT_CY;
        case adDate:
        case adDBDate:
        case adDBTime:
        case adDBTimeStamp:
            return VT_DATE;
        case adBoolean:
            return VT_BOOL;
        case adDecimal:
        case adBigInt:
        case adGUID:
        case adChar:
        case adNumeric:
        case adVarChar:
        case adLongVarChar:
        case adVarWChar:
            return VT_BSTR;
        case adTinyInt:
            return VT_UI1;
        case adBinary:
        case adVarBinary:
        case adLongVarBinary:
            return VT_BYTE_ARRAY;
        default:
            return VT_EMPTY;
    }
}

void CheckVariant(std::string_view Variable, Variant& Value, std::uint16_t VarType, std::int32_t Size,
                  bool Required) {
    if (Value.IsNull() || Value.IsEmpty()) {
        MissingValue(Variable, Value, Required);
        return;
    }
    // The type is compared before converting, so a value that already has the wanted type is kept
    // as it is.
    if (VarType != automation::VT_EMPTY && VarType != Value.Type()) ConvertInPlace(Variable, Value, VarType);

    if (Value.IsString()) {
        const std::string& text = Value.Get<std::string>();
        // Length as automation::Utility::StorageLength reports it for the converted text; this,
        // not the character count, is compared with Size.
        const std::int32_t measure = automation::Utility::StorageLength(text);
        if (measure == 0) {
            if (Required) Raise(errFieldRequired, Naming(Variable));
            // A non-required empty text is reset to an empty string rather than Null.
            Value = std::string();
        } else if (Size > 0 && measure > Size) {
            Raise(errValueTooLong, Naming(Variable) + " Value = " + text);
        }
        return;
    }
    if (Value.Holds<automation::ByteArray>()) {
        const auto& array = Value.Get<automation::ByteArray>();
        // An empty byte array is a missing value like Null: refused when required, otherwise
        // replaced by Null.
        if (array.bytes.empty()) {
            MissingValue(Variable, Value, Required);
        } else if (Size > 0 && array.bytes.size() > static_cast<std::size_t>(Size)) {
            Raise(errValueTooLong, Naming(Variable) + " Value = " + HexText(array));
        }
    }
}

}  // namespace dozud
