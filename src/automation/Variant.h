#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "automation/Currency.h"
#include "automation/Date.h"
#include "automation/Decimal.h"
#include "automation/VarType.h"

namespace automation {

class Object;
class Variant;

// Objects travel by shared, reference-counted handles.
template <class T>
using Ref = std::shared_ptr<T>;
using ObjectRef = Ref<Object>;

// A `VT_ERROR` value: an error status. The left-out optional argument is DISP_E_PARAMNOTFOUND.
struct ErrorCode {
    std::int32_t scode = 0;
    friend bool operator==(const ErrorCode&, const ErrorCode&) = default;
};

// `VT_ARRAY|VT_UI1`: bytes with the index of the first one.
struct ByteArray {
    std::int32_t lowerBound = 0;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const ByteArray&, const ByteArray&) = default;
};

// `VT_ARRAY|VT_VARIANT`: values with the index of the first one.
struct VariantArray {
    std::int32_t lowerBound = 0;
    std::vector<Variant> items;
};

struct NullTag {
    friend bool operator==(NullTag, NullTag) { return true; }
};

// An automation value. A plain value type: copying copies arrays and shares object references,
// as VariantCopy does. A Variant itself is not synchronised; the objects it refers to guard
// themselves.
class Variant {
public:
    Variant() = default;  // Empty
    Variant(std::int16_t v) : value_(v) {}
    Variant(std::int32_t v) : value_(v) {}
    Variant(std::int64_t v) : value_(v) {}
    Variant(long long v) : value_(static_cast<std::int64_t>(v)) {}
    Variant(float v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(Currency v) : value_(v) {}
    Variant(Date v) : value_(v) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(std::string_view v) : value_(std::string(v)) {}
    Variant(const char* v) : value_(std::string(v)) {}
    Variant(bool v) : value_(v) {}
    Variant(std::uint8_t v) : value_(v) {}
    Variant(Decimal v) : value_(v) {}
    Variant(ErrorCode v) : value_(v) {}
    Variant(ByteArray v) : value_(std::move(v)) {}
    Variant(VariantArray v) : value_(std::move(v)) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Variant(Ref<T> obj) : value_(ObjectRef(std::move(obj))) {}
    Variant(std::nullptr_t) : value_(ObjectRef()) {}  // the object reference Nothing

    static Variant Null() { Variant v; v.value_ = NullTag{}; return v; }
    // The argument a caller left out (VT_ERROR, DISP_E_PARAMNOTFOUND).
    static Variant Missing();

    std::uint16_t Type() const;
    bool IsEmpty() const { return value_.index() == 0; }
    bool IsNull() const { return std::holds_alternative<NullTag>(value_); }
    bool IsMissing() const;
    bool IsObject() const { return std::holds_alternative<ObjectRef>(value_); }
    bool IsString() const { return std::holds_alternative<std::string>(value_); }
    bool IsNumeric() const;

    // Exact access to the stored alternative; throws DISP_E_TYPEMISMATCH when another is held.
    template <class T>
    const T& Get() const;
    template <class T>
    T& Get();
    template <class T>
    bool Holds() const { return std::holds_alternative<T>(value_); }
    // The held object cast to T, or null when none is held or it is not a T.
    template <class T>
    Ref<T> As() const {
        if (auto p = std::get_if<ObjectRef>(&value_)) return std::dynamic_pointer_cast<T>(*p);
        return nullptr;
    }
    ObjectRef AsObject() const;  // the object reference; DISP_E_TYPEMISMATCH for non-objects

    // Conversions through ChangeType; they raise its errors.
    std::int32_t ToInt32() const;
    std::int64_t ToInt64() const;
    double ToDouble() const;
    bool ToBool() const;
    std::string ToString() const;

    // Same type and same value (objects: same instance). Not the automation comparison.
    friend bool operator==(const Variant& a, const Variant& b);

private:
    using Storage = std::variant<std::monostate, NullTag, std::int16_t, std::int32_t, float, double, Currency,
                                 Date, std::string, ObjectRef, ErrorCode, bool, Decimal, std::uint8_t,
                                 std::int64_t, ByteArray, VariantArray>;
    Storage value_;
};

}  // namespace automation

#include "automation/VariantImpl.h"
