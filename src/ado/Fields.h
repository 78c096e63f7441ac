#pragma once
#include <memory>
#include <vector>

#include "ado/Field.h"
#include "automation/Object.h"

namespace ado {

// ADO's Fields collection of a recordset: one Field per result column, found by 0-based ordinal
// or by name without regard to case (the first column of that name). Default member Item. Empty
// for a closed recordset. One thread at a time.
class Fields final : public automation::Object {
  public:
    Fields() = default;
    explicit Fields(const std::shared_ptr<RecordCursor>& cursor);

    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    // ADO's item-not-found error when no field answers.
    const automation::Ref<Field>& Item(const automation::Variant& index) const;

    std::string_view TypeName() const override { return "Fields"; }
    const automation::DispatchTable& Dispatch() const override;

  private:
    std::vector<automation::Ref<Field>> items_;
};

}  // namespace ado
