#pragma once
#include <cstddef>
#include <functional>
#include <string_view>

#include "automation/Variant.h"

namespace ado {

// The position that an ADO collection's Item argument names: a text is looked up by name
// without regard to case, anything else is a 0-based ordinal. Raises ADO's item-not-found error
// (3265) with `source` when no item answers.
std::size_t CollectionIndex(const automation::Variant& key, std::size_t count,
                            const std::function<std::string_view(std::size_t)>& nameAt,
                            std::string_view source);

}  // namespace ado
