/*
 * Builds ProviderError with at least one record, and refuses a batch short of parameter values
 * with SQL state 07002.
 */
#include "ado/ProviderError.h"

#include "automation/ComError.h"

namespace ado {

ProviderError::ProviderError(std::vector<ErrorInfo> records) : records_(std::move(records)) {
    // An empty list becomes one default record, so what() and Records().front() always have a
    // record to read.
    if (records_.empty()) records_.push_back({});
}

void RequireParameterValues(int paramCount, std::size_t given, std::string_view source) {
    // Equal or more values pass. With 3 marks and 2 values, the text reads "the statement has 3, 2
    // given".
    if (given >= static_cast<std::size_t>(paramCount)) return;
    throw ProviderError(ErrorInfo{automation::E_FAIL, std::string(source),
                                  "No value given for one or more required parameters (the statement has " +
                                      std::to_string(paramCount) + ", " + std::to_string(given) + " given).",
                                  0, "07002"});
}

}  // namespace ado
