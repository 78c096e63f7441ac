/*
 * Holds stateless value routines and a dispatch table that exposes them by name. Each table entry
 * unpacks its arguments and calls the static routine. StorageLength and FormatText also write
 * their result back into a by-reference argument.
 */
#include "automation/Utility.h"

namespace automation {

Ref<Utility> Utility::Instance() {
    // A function-local static, so the one instance is built on first call and the same handle is
    // returned afterwards.
    static const Ref<Utility> instance = std::make_shared<Utility>();
    return instance;
}

Variant Utility::IfNull(const Variant& value, const Variant& defaultValue) {
    if (value.IsObject()) {
        ObjectRef obj = value.AsObject();
        if (!obj) return defaultValue.IsNull() ? defaultValue : value;
        // The empty name asks the object for its default member, and a Null there also yields the
        // default.
        Variant inner = obj->GetProperty("");
        return inner.IsNull() ? defaultValue : inner;
    }
    return value.IsNull() ? defaultValue : value;
}

std::int32_t Utility::StorageLength(std::string_view text) {
    std::int32_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the UTF-8 sequence length to skip; for example "aé" is 0x61 then the
        // two-byte C3 A9, counting 1 + 2 = 3 units.
        std::size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += lead < 0x80 ? 1 : 2;
        i += width;
    }
    return units;
}

std::string Utility::FormatText(std::string_view text, const VariantArray& args) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 >= text.size() || text[i + 1] < '0' || text[i + 1] > '9') {
            out += text[i];
            continue;
        }
        std::size_t j = i + 1;
        std::size_t number = 0;
        // The number stops growing once it reaches 100000, and any digits after that are copied as
        // ordinary text. With items "a" and "b", "%2x" gives "bx" and "%7" stays "%7".
        while (j < text.size() && text[j] >= '0' && text[j] <= '9' && number < 100000)
            number = number * 10 + static_cast<std::size_t>(text[j++] - '0');
        if (number >= 1 && number <= args.items.size()) {
            out += args.items[number - 1].IsNull() ? std::string() : args.items[number - 1].ToString();
        } else {
            out.append(text.substr(i, j - i));
        }
        // Resumes just after the marker, because the loop's increment adds one.
        i = j - 1;
    }
    return out;
}

const DispatchTable& Utility::Dispatch() const {
    static const DispatchTable table = [] {
        DispatchTable t;
        using Self = Utility;
        t.Method<Self>("IfNull", {{"Value"}, {"Default"}}, +[](Self&, Args& a) { return IfNull(a[0], a[1]); });
        t.Method<Self>("StorageLength", {{"Text"}, {"Length", true}}, +[](Self&, Args& a) {
            const std::int32_t n = StorageLength(a[0].ToString());
            a[1] = Variant(n);
            return Variant(n);
        });
        t.Method<Self>("FormatText", {{"Text"}, {"Args", true}, {"Result", true}}, +[](Self&, Args& a) {
            const VariantArray empty;
            // Args that are not an array act as an empty list, so every marker stays in the text.
            const VariantArray& items = a[1].Holds<VariantArray>() ? a[1].Get<VariantArray>() : empty;
            std::string result = FormatText(a[0].ToString(), items);
            a[2] = Variant(result);
            return Variant(std::move(result));
        });
        return t;
    }();
    return table;
}

}  // namespace automation
