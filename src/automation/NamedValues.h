#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "automation/NoCase.h"
#include "automation/Object.h"

namespace automation {

// The keyed value container: entries of key and value at positions 1..Count, in the order they
// were first added. Keys compare without regard to case (callers spell database column names in
// varying case), and replacing a value keeps the entry's position. Every operation locks the
// container, so one instance may be used from any thread; values are copied in and out.
class NamedValues final : public Object {
public:
    static Ref<NamedValues> New() { return std::make_shared<NamedValues>(); }

    std::int32_t Count() const;
    // The key at a 1-based position; DISP_E_BADINDEX outside 1..Count.
    std::string Name(std::int32_t position) const;
    // The value under a key; error 5 naming the key when it is absent.
    Variant Value(std::string_view key) const;
    // Adds the key when absent, replaces its value when present (let and set alike).
    void SetValue(std::string_view key, Variant value);
    // True and the value when the key is present; false and no change when absent.
    bool Lookup(std::string_view key, Variant* value = nullptr) const;
    Variant ValueOrDefault(std::string_view key, const Variant& defaultValue) const;
    Ref<NamedValues> Clone() const;
    // A snapshot of the entries in position order.
    std::vector<std::pair<std::string, Variant>> Entries() const;

    std::string_view TypeName() const override { return "NamedValues"; }
    const DispatchTable& Dispatch() const override;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, Variant>> entries_;
    std::unordered_map<std::string, std::size_t, NoCaseHash, NoCaseEqual> index_;
};

}  // namespace automation
