#pragma once
#include <cstdint>
#include <string_view>

#include "automation/Object.h"

namespace host {

// The suite's operation log ("QAVBase.LogServer"): one row of t_Log per entry, with the time, the
// user that the descriptor names (number and name), the operation code, the kind, the text, and
// the caller's machine and address. Of the descriptor it keeps only the user: never the connection
// string, and so never a password that it may hold. The row is written on the caller's connection
// string and so, inside a transaction, belongs to it. Keeps nothing between calls; one thread at a
// time.
class LogServer final : public automation::Object {
public:
    static constexpr std::string_view kProgID = "QAVBase.LogServer";

    // Writes the entry and answers true; errors of the database pass through.
    bool WriteLog(std::string_view descriptor, std::string_view code, std::int32_t kind,
                  std::string_view text, std::string_view machineName, std::string_view ipAddress);

    std::string_view TypeName() const override { return "LogServer"; }
    const automation::DispatchTable& Dispatch() const override;
};

}  // namespace host
