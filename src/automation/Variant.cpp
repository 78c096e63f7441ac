/*
 * Implements the Variant members that need more than the header. It maps the held alternative to
 * its automation type code and classifies numeric types. Conversions use the stored value directly
 * or fall back to ChangeType. Equality is strict: it compares type and value with no automation
 * coercion.
 */
#include "automation/Variant.h"

#include "automation/ChangeType.h"
#include "automation/Object.h"

namespace automation {

// A left-out argument is an error value holding DISP_E_PARAMNOTFOUND, so IsMissing only tests for
// that code.
Variant Variant::Missing() { return Variant(ErrorCode{DISP_E_PARAMNOTFOUND}); }

bool Variant::IsMissing() const {
    auto p = std::get_if<ErrorCode>(&value_);
    return p && p->scode == DISP_E_PARAMNOTFOUND;
}

std::uint16_t Variant::Type() const {
    // The cases follow the declaration order of Storage, so adding or reordering an alternative
    // means changing this switch too. Index 16, the value array, falls to the default.
    switch (value_.index()) {
        case 0: return VT_EMPTY;
        case 1: return VT_NULL;
        case 2: return VT_I2;
        case 3: return VT_I4;
        case 4: return VT_R4;
        case 5: return VT_R8;
        case 6: return VT_CY;
        case 7: return VT_DATE;
        case 8: return VT_BSTR;
        case 9: return VT_DISPATCH;
        case 10: return VT_ERROR;
        case 11: return VT_BOOL;
        case 12: return VT_DECIMAL;
        case 13: return VT_UI1;
        case 14: return VT_I8;
        case 15: return VT_BYTE_ARRAY;
        default: return VT_VARIANT_ARRAY;
    }
}

bool Variant::IsNumeric() const {
    switch (Type()) {
        // Booleans, dates, strings, errors and objects count as non-numeric.
        case VT_I2: case VT_I4: case VT_I8: case VT_R4: case VT_R8: case VT_CY: case VT_DECIMAL: case VT_UI1:
            return true;
        default: return false;
    }
}

ObjectRef Variant::AsObject() const {
    if (auto p = std::get_if<ObjectRef>(&value_)) return *p;
    throw ComError(DISP_E_TYPEMISMATCH);
}

std::int32_t Variant::ToInt32() const {
    // An exact match is returned directly; anything else goes through ChangeType and raises its
    // errors. For example, a string becomes a 32-bit integer only when ChangeType accepts it.
    if (auto p = std::get_if<std::int32_t>(&value_)) return *p;
    return ChangeType(*this, VT_I4).Get<std::int32_t>();
}

std::int64_t Variant::ToInt64() const {
    if (auto p = std::get_if<std::int64_t>(&value_)) return *p;
    return ChangeType(*this, VT_I8).Get<std::int64_t>();
}

double Variant::ToDouble() const {
    if (auto p = std::get_if<double>(&value_)) return *p;
    return ChangeType(*this, VT_R8).Get<double>();
}

bool Variant::ToBool() const {
    if (auto p = std::get_if<bool>(&value_)) return *p;
    return ChangeType(*this, VT_BOOL).Get<bool>();
}

std::string Variant::ToString() const {
    if (auto p = std::get_if<std::string>(&value_)) return *p;
    return ChangeType(*this, VT_BSTR).Get<std::string>();
}

namespace {
bool ItemsEqual(const VariantArray& a, const VariantArray& b) {
    if (a.lowerBound != b.lowerBound || a.items.size() != b.items.size()) return false;
    for (std::size_t i = 0; i < a.items.size(); ++i)
        if (!(a.items[i] == b.items[i])) return false;
    return true;
}
}  // namespace

bool operator==(const Variant& a, const Variant& b) {
    // Different alternatives never compare equal, so a 16-bit 1 and a 32-bit 1 differ.
    if (a.value_.index() != b.value_.index()) return false;
    if (auto pa = std::get_if<VariantArray>(&a.value_)) return ItemsEqual(*pa, std::get<VariantArray>(b.value_));
    if (auto pd = std::get_if<Decimal>(&a.value_)) {
        const Decimal& db = std::get<Decimal>(b.value_);
        // Besides Decimal's own equality the scales must match, so two decimals stored with
        // different scales are unequal.
        return pd->scale == db.scale && *pd == db;
    }
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, VariantArray> || std::is_same_v<T, Decimal>) return false;
            else if constexpr (std::is_same_v<T, std::monostate>) return true;
            else return x == std::get<T>(b.value_);
        },
        a.value_);
}

}  // namespace automation
