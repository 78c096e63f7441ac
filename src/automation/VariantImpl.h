#pragma once
// Template members of Variant that need ComError.
#include "automation/ComError.h"

namespace automation {

template <class T>
const T& Variant::Get() const {
    if (auto p = std::get_if<T>(&value_)) return *p;
    throw ComError(DISP_E_TYPEMISMATCH);
}

template <class T>
T& Variant::Get() {
    if (auto p = std::get_if<T>(&value_)) return *p;
    throw ComError(DISP_E_TYPEMISMATCH);
}

}  // namespace automation
