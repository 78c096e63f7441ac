#pragma once
#include "automation/ComError.h"

namespace complus {

// Statuses of the runtime, with the values the automation platform gives them.
inline constexpr automation::HRESULT S_FALSE = 1;
inline constexpr automation::HRESULT E_UNEXPECTED = static_cast<automation::HRESULT>(0x8000FFFF);
inline constexpr automation::HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<automation::HRESULT>(0x80040111);
// The root call voted to commit but its transaction had been doomed by another object's vote.
inline constexpr automation::HRESULT CONTEXT_E_ABORTED = static_cast<automation::HRESULT>(0x8004E002);
// A call reached an object whose transaction has been doomed or has ended.
inline constexpr automation::HRESULT CONTEXT_E_ABORTING = static_cast<automation::HRESULT>(0x8004E003);

}  // namespace complus
