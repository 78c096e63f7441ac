#pragma once
#include <cstdint>
#include <string>

#include "automation/Variant.h"

namespace dozud {

// How the command builder knows one column (or one filter parameter): the caller's name, ADO data
// type and declared size, what the data type catalogue makes of them (the type, size and bind
// type that values are bound with), and, for columns, whether a value is required and the value
// a new row takes when the caller gives none (Empty: no default). A plain value.
struct FieldDescription {
    std::string Name;
    std::int32_t DataType = 0;
    std::int32_t Size = 0;
    std::int32_t ActualType = 0;
    std::int32_t ActualSize = 0;
    std::int32_t BindType = 0;
    bool Required = false;
    automation::Variant Default;
};

}  // namespace dozud
