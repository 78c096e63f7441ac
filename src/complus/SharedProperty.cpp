/*
 * Reads and writes one shared value under the group's lock and exposes both by name. "Value" and
 * the empty name map to the same getter and setter, which makes Value the default member.
 */
#include "complus/SharedProperty.h"

#include <utility>

namespace complus {

automation::Variant SharedProperty::Value() const {
    const auto guard = lock_->Access();
    return value_;
}

void SharedProperty::PutValue(automation::Variant value) {
    // Declared before the guard so that it is destroyed after the guard, in reverse order of
    // declaration.
    automation::Variant previous;  // an object it held is released outside the lock
    const auto guard = lock_->Access();
    previous = std::exchange(value_, std::move(value));
}

const automation::DispatchTable& SharedProperty::Dispatch() const {
    using automation::Args;
    using automation::Variant;
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        const auto get = [](SharedProperty& self, Args&) { return self.Value(); };
        const auto put = [](SharedProperty& self, Args& a) {
            // The assigned value is taken from the last argument.
            self.PutValue(a.back());
            return Variant();
        };
        for (const char* name : {"Value", ""}) {
            t.Get<SharedProperty>(name, {}, +get);
            t.Put<SharedProperty>(name, {{"val"}}, +put);
        }
        return t;
    }();
    return table;
}

}  // namespace complus
