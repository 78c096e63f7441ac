#include "ado/ProviderError.h"

namespace ado {

ProviderError::ProviderError(std::vector<ErrorInfo> records) : records_(std::move(records)) {
    if (records_.empty()) records_.push_back({});
}

}  // namespace ado
