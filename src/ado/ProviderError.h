#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace ado {

// One error or message of a provider, with the fields of ADO's Error object.
struct ErrorInfo {
    std::int32_t Number = 0;  // E_FAIL (0x80004005) for a failed statement
    std::string Source;       // the provider's name
    std::string Description;
    std::int32_t NativeError = 0;  // the backend's own code (50000 for a raised message)
    std::string SQLState;          // five characters ("42000", "23000", ...)
};

// A failure reported by a provider: the records that go into the connection's Errors, the first
// one describing the failure. Thrown by sessions and caught by the ADO objects, which turn it into
// a ComError.
class ProviderError : public std::exception {
  public:
    explicit ProviderError(std::vector<ErrorInfo> records);
    explicit ProviderError(ErrorInfo record) : ProviderError(std::vector<ErrorInfo>{std::move(record)}) {}

    const std::vector<ErrorInfo>& Records() const { return records_; }
    const char* what() const noexcept override { return records_.front().Description.c_str(); }

  private:
    std::vector<ErrorInfo> records_;
};

// Refuses a batch that is given fewer values than it has parameter marks (SQL state 07002), as
// every provider must before it runs anything.
void RequireParameterValues(int paramCount, std::size_t given, std::string_view source);

}  // namespace ado
