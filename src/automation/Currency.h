#pragma once
#include <compare>
#include <cstdint>

namespace automation {

// The automation currency: a 64-bit integer holding the amount times 10,000 (four implied decimals).
struct Currency {
    std::int64_t scaled = 0;

    static constexpr std::int64_t kScale = 10000;
    static constexpr Currency FromScaled(std::int64_t v) { return Currency{v}; }
    constexpr auto operator<=>(const Currency&) const = default;
};

}  // namespace automation
