#pragma once
#include <mutex>
#include <vector>

#include "automation/Object.h"

namespace automation {

// The ordered list container: items at indexes 1..Count (LowerBound is 1, UpperBound is Count).
// Every operation locks the list, so one instance may be used from any thread.
class ValueList final : public Object {
public:
    static Ref<ValueList> New() { return std::make_shared<ValueList>(); }

    std::int32_t Count() const;
    std::int32_t LowerBound() const { return 1; }
    std::int32_t UpperBound() const { return Count(); }
    // Appends the item when `index` is 0; otherwise inserts it at `index` (1..Count+1), moving the
    // items from there on one place up. Returns the index the item now has.
    std::int32_t Add(Variant item, std::int32_t index = 0);
    // The item at an index; DISP_E_BADINDEX outside LowerBound..UpperBound.
    Variant Item(std::int32_t index) const;
    void SetItem(std::int32_t index, Variant item);
    Ref<ValueList> Clone() const;
    std::vector<Variant> Items() const;  // a snapshot in index order

    std::string_view TypeName() const override { return "ValueList"; }
    const DispatchTable& Dispatch() const override;

private:
    std::size_t CheckedIndex(std::int32_t index) const;  // caller holds the lock
    mutable std::mutex mutex_;
    std::vector<Variant> items_;
};

}  // namespace automation
