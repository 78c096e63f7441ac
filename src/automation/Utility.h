#pragma once
#include <string>
#include <string_view>

#include "automation/Object.h"

namespace automation {

// The value routines of the container library: IfNull, StorageLength and FormatText. Stateless;
// one shared instance serves every thread (Instance()), and the routines are also free to call
// as static members.
class Utility final : public Object {
public:
    static Ref<Utility> Instance();

    // The value, or `defaultValue` when it is Null; an object (such as a recordset field) stands
    // for its default member's value.
    static Variant IfNull(const Variant& value, const Variant& defaultValue);
    // The length of a text as a double-byte code-page database counts it against a column's
    // declared size: one unit for each character below U+0080, two for every other character.
    static std::int32_t StorageLength(std::string_view text);
    // The text with %1, %2, ... replaced by the first, second, ... item of `args` (lowest index
    // first). A marker without an item is left as it stands; "%" followed by no digit stays.
    static std::string FormatText(std::string_view text, const VariantArray& args);

    std::string_view TypeName() const override { return "Utility"; }
    const DispatchTable& Dispatch() const override;
};

}  // namespace automation
