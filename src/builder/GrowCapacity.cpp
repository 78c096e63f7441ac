/*
 * Enlarges a capacity by a clamped eighth of the wanted count, using 64-bit arithmetic so that
 * adding the step cannot overflow.
 */
#include "builder/GrowCapacity.h"

#include <algorithm>

namespace dozud {

void GrowCapacity(std::int32_t count, std::int32_t& capacity) {
    if (capacity >= count) return;
    const std::int64_t step = std::clamp<std::int64_t>(count / 8, 4, 1024);
    capacity = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{capacity} + step, count));
}

}  // namespace dozud
