/*
 * Wraps one ErrorInfo record as an automation object and exposes its five fields as read-only
 * properties.
 */
#pragma once
#include <string_view>

#include "ado/ProviderError.h"
#include "automation/Object.h"

namespace ado {

// ADO's Error object: one record of a connection's Errors. Immutable; any thread.
class Error final : public automation::Object {
  public:
    // The record is taken by value and moved into place.
    explicit Error(ErrorInfo info) : info_(std::move(info)) {}

    std::int32_t Number() const { return info_.Number; }
    const std::string& Source() const { return info_.Source; }
    const std::string& Description() const { return info_.Description; }
    std::int32_t NativeError() const { return info_.NativeError; }
    const std::string& SQLState() const { return info_.SQLState; }

    std::string_view TypeName() const override { return "Error"; }
    const automation::DispatchTable& Dispatch() const override;

  private:
    // Never changed after construction, so the references that the getters return stay valid for
    // the whole life of the object.
    ErrorInfo info_;
};

}  // namespace ado
