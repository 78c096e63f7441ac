#pragma once
#include <string>

#include "ado/DataTypeEnum.h"
#include "automation/Object.h"

namespace ado {

// ADO's Property object: one named provider property with its value. Read-only; any thread.
class Property final : public automation::Object {
  public:
    Property(std::string name, automation::Variant value)
        : name_(std::move(name)), value_(std::move(value)) {}

    const std::string& Name() const { return name_; }
    const automation::Variant& Value() const { return value_; }
    // The ADO data type of the value.
    DataTypeEnum Type() const;

    std::string_view TypeName() const override { return "Property"; }
    const automation::DispatchTable& Dispatch() const override;

  private:
    std::string name_;
    automation::Variant value_;
};

}  // namespace ado
