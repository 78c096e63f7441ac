#pragma once
#include <string>

#include "ado/DataTypeEnum.h"
#include "ado/Enums.h"
#include "automation/Object.h"

namespace ado {

// ADO's Parameter object: a named or positional value of a command, with its ADO data type,
// direction and size. Output values are written back by the command that ran it. Default member
// Value. One thread at a time.
class Parameter final : public automation::Object {
  public:
    Parameter() = default;
    Parameter(std::string name, DataTypeEnum type, ParameterDirectionEnum direction, std::int32_t size,
              automation::Variant value)
        : name_(std::move(name)), type_(type), direction_(direction), size_(size), value_(std::move(value)) {}

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    DataTypeEnum Type() const { return type_; }
    void SetType(DataTypeEnum type) { type_ = type; }
    ParameterDirectionEnum Direction() const { return direction_; }
    void SetDirection(ParameterDirectionEnum direction);
    std::int32_t Size() const { return size_; }
    void SetSize(std::int32_t size);
    const automation::Variant& Value() const { return value_; }
    void SetValue(automation::Variant value) { value_ = std::move(value); }
    std::uint8_t Precision() const { return precision_; }
    void SetPrecision(std::uint8_t precision) { precision_ = precision; }
    std::uint8_t NumericScale() const { return scale_; }
    void SetNumericScale(std::uint8_t scale) { scale_ = scale; }

    // The value as the provider receives it: converted to the parameter's type (Null stays Null,
    // Empty becomes Null; a decimal is rounded to NumericScale when one is set); ADO's
    // data-conversion error naming the parameter when it does not convert.
    automation::Variant BoundValue() const;

    std::string_view TypeName() const override { return "Parameter"; }
    const automation::DispatchTable& Dispatch() const override;

  private:
    std::string name_;
    DataTypeEnum type_ = adEmpty;
    ParameterDirectionEnum direction_ = adParamInput;
    std::int32_t size_ = 0;
    automation::Variant value_;
    std::uint8_t precision_ = 0;
    std::uint8_t scale_ = 0;
};

}  // namespace ado
