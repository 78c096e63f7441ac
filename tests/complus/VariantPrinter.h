#pragma once
#include <ostream>

#include "automation/Variant.h"

namespace automation {

// How GoogleTest shows a Variant in a failure message: its type code and, where it has one, its text.
inline void PrintTo(const Variant& value, std::ostream* os) {
    *os << "Variant(type " << value.Type();
    if (!value.IsObject() && !value.IsNull() && !value.IsEmpty()) {
        try {
            *os << ", \"" << value.ToString() << '"';
        } catch (const std::exception&) {
            // no text form
        }
    }
    *os << ')';
}

}  // namespace automation
