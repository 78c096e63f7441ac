#pragma once
#include <mutex>
#include <vector>

#include "ado/Error.h"
#include "automation/Object.h"

namespace ado {

// ADO's Errors collection of a connection: the records of the last provider operation that
// reported errors or messages (a later such operation replaces them; Clear empties them).
// Locked, so that any thread may read it.
class Errors final : public automation::Object {
  public:
    std::int32_t Count() const;
    // By 0-based ordinal; ADO's item-not-found error outside the collection.
    automation::Ref<Error> Item(const automation::Variant& index) const;
    void Clear();
    void Replace(const std::vector<ErrorInfo>& records);

    std::string_view TypeName() const override { return "Errors"; }
    const automation::DispatchTable& Dispatch() const override;

  private:
    mutable std::mutex mutex_;
    std::vector<automation::Ref<Error>> items_;
};

}  // namespace ado
