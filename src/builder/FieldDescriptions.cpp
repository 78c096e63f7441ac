/*
 * Holds FieldDescription values in a vector whose reserved room follows GrowCapacity, and hands
 * them out by 1-based index. Add computes the count after the append, lets GrowCapacity enlarge
 * capacity_ when that count no longer fits, and reserves the vector to match before pushing. Item
 * turns the 1-based index into a vector position.
 */
#include "builder/FieldDescriptions.h"

#include <string>

#include "automation/ComError.h"
#include "builder/GrowCapacity.h"

namespace dozud {

void FieldDescriptions::Add(FieldDescription description) {
    // Adding the fifth description at capacity 4 gives capacity 8, so the vector reserves 8 before
    // the push.
    const std::int32_t count = Count() + 1;
    if (count > capacity_) {
        GrowCapacity(count, capacity_);
        items_.reserve(static_cast<std::size_t>(capacity_));
    }
    items_.push_back(std::move(description));
}

const FieldDescription& FieldDescriptions::Item(std::int32_t index) const {
    // Index 0 and negatives are refused as well, since the first description sits at 1.
    if (index < 1 || index > Count())
        throw automation::ComError(automation::errSubscriptOutOfRange, "DURER.CommandBuilder",
                                   "No description at index " + std::to_string(index) + " (there are " +
                                       std::to_string(Count()) + ")");
    return items_[static_cast<std::size_t>(index - 1)];
}

}  // namespace dozud
