#pragma once
#include <cstdint>
#include <vector>

#include "builder/FieldDescription.h"

namespace dozud {

// A growable array of descriptions, indexed from 1, in the order they were added. Room is made in
// steps (GrowCapacity), so that describing a table of a few dozen columns reallocates only a few
// times; a description keeps its index for the life of the array. Nothing removes one. Belongs to
// one command builder; not synchronised.
class FieldDescriptions {
  public:
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    std::int32_t Capacity() const { return capacity_; }

    // Appends a description at index Count() + 1, growing the room first when it is full.
    void Add(FieldDescription description);
    // The description at a 1-based index; error 9 (subscript out of range) outside 1..Count.
    const FieldDescription& Item(std::int32_t index) const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    std::vector<FieldDescription> items_;
    std::int32_t capacity_ = 0;
};

}  // namespace dozud
