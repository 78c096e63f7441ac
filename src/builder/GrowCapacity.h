#pragma once
#include <cstdint>

namespace dozud {

// The capacity rule of the component's growable arrays: when `capacity` does not reach `count`,
// it grows by one eighth of `count` (integer division), by at least 4 and at most 1024 slots, and
// never to less than `count`. A capacity that already reaches the count stays as it is.
// (5, 4) gives 8; (70, 64) gives 72; (100, 64) gives 100; (9, 12) stays 12.
void GrowCapacity(std::int32_t count, std::int32_t& capacity);

}  // namespace dozud
