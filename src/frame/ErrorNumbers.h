#pragma once
#include <cstdint>

namespace dozud {

// The component's own error numbers. They are failure statuses already, so they reach COM
// callers unchanged.
// The business-rule violation; callers see it as 0x800A0005.
inline constexpr std::int32_t errBusinessRule = 5;
inline constexpr std::int32_t errObjectExists = static_cast<std::int32_t>(0x80044040u);
inline constexpr std::int32_t errObjectNotFound = static_cast<std::int32_t>(0x80044041u);
inline constexpr std::int32_t errFieldRequired = static_cast<std::int32_t>(0x80044043u);
inline constexpr std::int32_t errTypeMismatch = static_cast<std::int32_t>(0x80044044u);
inline constexpr std::int32_t errOverflow = static_cast<std::int32_t>(0x80044045u);
inline constexpr std::int32_t errValueTooLong = static_cast<std::int32_t>(0x80044046u);

}  // namespace dozud
