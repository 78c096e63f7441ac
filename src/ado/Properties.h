#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ado/Property.h"
#include "automation/Object.h"

namespace ado {

// ADO's Properties collection of a connection: the provider's properties, read again from the
// provider by Refresh. Locked; any thread.
class Properties final : public automation::Object {
  public:
    using Source = std::function<std::vector<std::pair<std::string, automation::Variant>>()>;

    // `source` reads the provider's properties again for Refresh (it raises when the connection
    // is closed); without one, Refresh raises ADO's object-closed error.
    void SetSource(Source source);
    void Replace(std::vector<std::pair<std::string, automation::Variant>> items);

    std::int32_t Count() const;
    // By name (without regard to case) or 0-based ordinal; ADO's item-not-found error otherwise.
    automation::Ref<Property> Item(const automation::Variant& index) const;
    void Refresh();
    // Empties the collection (the connection closed).
    void Clear();

    std::string_view TypeName() const override { return "Properties"; }
    const automation::DispatchTable& Dispatch() const override;

  private:
    mutable std::mutex mutex_;
    Source source_;
    std::vector<automation::Ref<Property>> items_;
};

}  // namespace ado
