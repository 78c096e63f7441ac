#pragma once
#include <cstdint>
#include <string_view>

#include "automation/Object.h"

namespace host {

// The suite's number service ("QAVBase.TakeNumber"): hands out the keys of new rows per table,
// numbers that stay taken when the caller's transaction rolls back, and that never make the caller
// wait for itself (NumberCounters). The database is the one that the descriptor's connection
// string names (SQLite or PostgreSQL). Keeps nothing between calls; any thread.
class TakeNumber final : public automation::Object {
public:
    static constexpr std::string_view kProgID = "QAVBase.TakeNumber";

    std::int32_t GetNextNumber(std::string_view descriptor, std::string_view table, std::int32_t seed,
                               std::int32_t increment);

    std::string_view TypeName() const override { return "TakeNumber"; }
    const automation::DispatchTable& Dispatch() const override;
};

}  // namespace host
