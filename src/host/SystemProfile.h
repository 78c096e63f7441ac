#pragma once
#include <string_view>

#include "automation/Object.h"

namespace host {

// The suite's profile service ("QAVBase.SystemProfile"): one setting of t_SystemProfile by
// category and key, read on the caller's connection string. Keeps nothing between calls; one
// thread at a time.
class SystemProfile final : public automation::Object {
public:
    static constexpr std::string_view kProgID = "QAVBase.SystemProfile";

    // The setting's value as stored, or Null when the profile has none.
    automation::Variant GetProfile(std::string_view descriptor, std::string_view category,
                                   std::string_view key);

    std::string_view TypeName() const override { return "SystemProfile"; }
    const automation::DispatchTable& Dispatch() const override;
};

}  // namespace host
