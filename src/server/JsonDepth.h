#pragma once
#include <cstddef>
#include <string_view>

namespace server {

// How deeply arrays and objects nest in a JSON text (0 for a scalar), read without parsing it, so
// that a text nested too deeply is refused before a parser or a value reader recurses through it.
// Brackets inside strings do not count. Stops counting at `stopAbove`.
std::size_t JsonDepth(std::string_view text, std::size_t stopAbove);

}  // namespace server
