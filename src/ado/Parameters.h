#pragma once
#include <vector>

#include "ado/Parameter.h"
#include "automation/Object.h"

namespace ado {

// ADO's Parameters collection of a command, in the order of the `?` marks (or of the stored
// procedure's arguments). Default member Item. One thread at a time.
class Parameters final : public automation::Object {
  public:
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    // By 0-based ordinal or by name without regard to case; ADO's item-not-found error otherwise.
    const automation::Ref<Parameter>& Item(const automation::Variant& index) const;
    // ADO's invalid-argument error for something that is not a Parameter, its object-in-collection
    // error for a parameter already appended.
    void Append(const automation::Variant& object);
    void Delete(const automation::Variant& index);
    const std::vector<automation::Ref<Parameter>>& Items() const { return items_; }

    std::string_view TypeName() const override { return "Parameters"; }
    const automation::DispatchTable& Dispatch() const override;

  private:
    std::vector<automation::Ref<Parameter>> items_;
};

}  // namespace ado
