#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "automation/ComError.h"
#include "automation/Variant.h"

namespace server {

// The JSON forms of automation values that the server reads and answers in: the command line's
// forms, handed in by the program that runs the server so that an answer over the network is
// byte for byte what `carditem call` prints. `fromJson` raises ComError on a value it cannot
// read. Immutable once built; any thread.
struct ValueCodec {
    std::function<automation::Variant(const nlohmann::ordered_json&)> fromJson;
    std::function<std::string(const automation::Variant&)> toJson;
    // {"error": {"number": N, "status": "0x…", "source": "…", "description": "…"}}
    std::function<std::string(const automation::ComError&)> errorToJson;
};

}  // namespace server
