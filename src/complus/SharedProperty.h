#pragma once
#include <memory>

#include "automation/Object.h"
#include "complus/SharedPropertyLock.h"

namespace complus {

// One property of a shared property group: a value that every thread of the process sees. Made
// and kept by its group; handed out as a shared reference. Every read and write of Value is
// locked as the group's isolation mode says. Any thread. By name: "Value" (get and put; also the
// default member).
class SharedProperty : public automation::Object {
public:
    explicit SharedProperty(std::shared_ptr<SharedPropertyLock> lock) : lock_(std::move(lock)) {}

    automation::Variant Value() const;
    void PutValue(automation::Variant value);

    std::string_view TypeName() const override { return "SharedProperty"; }
    const automation::DispatchTable& Dispatch() const override;

private:
    const std::shared_ptr<SharedPropertyLock> lock_;
    automation::Variant value_;  // Empty until first written
};

}  // namespace complus
