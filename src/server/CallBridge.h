#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/ValueCodec.h"

namespace server {

// The answer to a call: an HTTP status and the JSON body.
struct CallAnswer {
    int status = 200;
    std::string body;
};

// The ProgID of a class that callers over the network may reach: CardItemInfo and CardItemUpdate
// by those names or their ProgIDs (without regard to case); nothing for any other class, the
// host services included.
std::optional<std::string> ReachableProgId(const std::string& className);

// Calls a method of a reachable class by name through the runtime, as `carditem call` does: a new
// object per call, the descriptor as the first argument, then `args` read with the codec. Answers
// 200 {"result": R, "byref": {NAME: V, ...}} or the error with its status (ErrorStatus.h);
// arguments that the codec cannot read are 400, a method the class lacks 404. Never throws a
// ComError; any thread (each call is on its own objects).
CallAnswer CallComponent(const std::string& progId, const std::string& method, const std::string& descriptor,
                         const nlohmann::ordered_json& args, const ValueCodec& codec);

}  // namespace server
