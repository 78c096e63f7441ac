/*
 * Keeps the ordered list of Parameter objects of a command. Item and Delete find an entry through
 * CollectionIndex, by 0-based ordinal or by name without regard to case. Append adds at the end,
 * and Items hands the whole list out in that order.
 */
#include "ado/Parameters.h"

#include <algorithm>

#include "ado/AdoError.h"
#include "ado/CollectionIndex.h"

namespace ado {

using automation::Args;
using automation::Variant;

namespace {
constexpr const char* kSource = "ADODB.Parameters";
}

const automation::Ref<Parameter>& Parameters::Item(const Variant& index) const {
    return items_[CollectionIndex(
        index, items_.size(), [this](std::size_t i) { return std::string_view(items_[i]->Name()); },
        kSource)];
}

void Parameters::Append(const Variant& object) {
    // A variant that does not hold a Parameter yields a null Ref, which raises invalid-argument.
    auto parameter = object.As<Parameter>();
    if (!parameter) RaiseAdoError(adErrInvalidArgument, kSource);
    // The duplicate check compares references. The same object twice is refused, while two
    // distinct parameters of the same name are both kept.
    if (std::find(items_.begin(), items_.end(), parameter) != items_.end())
        RaiseAdoError(adErrObjectInCollection, kSource);
    items_.push_back(std::move(parameter));
}

void Parameters::Delete(const Variant& index) {
    // CollectionIndex raises item-not-found itself, so erase only ever sees a valid index.
    const std::size_t i = CollectionIndex(
        index, items_.size(), [this](std::size_t k) { return std::string_view(items_[k]->Name()); }, kSource);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

const automation::DispatchTable& Parameters::Dispatch() const {
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        using Self = Parameters;
        t.Property("Count", &Self::Count).Property("Item", "Index", &Self::Item);
        // Append and Delete both return an empty Variant, so the script sees no result.
        t.Method<Self>(
            "Append", {{"Object"}}, +[](Self& s, Args& a) {
                s.Append(a[0]);
                return Variant();
            });
        t.Method<Self>(
            "Delete", {{"Index"}}, +[](Self& s, Args& a) {
                s.Delete(a[0]);
                return Variant();
            });
        t.Property("", "Index", &Self::Item);
        return t;
    }();
    return table;
}

}  // namespace ado
