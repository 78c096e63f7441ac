#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace carditem {

// Creates the class by ProgID through the runtime, calls the method by name with the descriptor
// and the JSON arguments, and prints {"result": R, "byref": {NAME: V, ...}} to `out` (exit 0) or
// the error object to `err` (exit 1). CLASS "CardItemInfo" and "CardItemUpdate" stand for the
// component's ProgIDs.
int RunCallCommand(const std::string& className, const std::string& method, const std::string& descriptor,
                   const std::vector<std::string>& jsonArgs, std::ostream& out, std::ostream& err);

}  // namespace carditem
