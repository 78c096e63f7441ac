/*
 * Keeps an ordered list of values addressed from 1, and every public operation takes one mutex.
 * The dispatch table maps the automation names, including the unnamed default member, onto these
 * operations.
 */
#include "automation/ValueList.h"

namespace automation {

std::int32_t ValueList::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::int32_t>(items_.size());
}

// Turns a 1-based index into a vector position after checking it. The caller must already hold the
// lock, since this reads the size.
std::size_t ValueList::CheckedIndex(std::int32_t index) const {
    if (index < 1 || static_cast<std::size_t>(index) > items_.size())
        throw ComError(DISP_E_BADINDEX, "ValueList",
                       "Index " + std::to_string(index) + " is outside 1.." + std::to_string(items_.size()));
    return static_cast<std::size_t>(index) - 1;
}

std::int32_t ValueList::Add(Variant item, std::int32_t index) {
    std::lock_guard lock(mutex_);
    if (index == 0) {
        items_.push_back(std::move(item));
        return static_cast<std::int32_t>(items_.size());
    }
    // Count+1 is allowed so that inserting just past the end appends. With three items, Add(x, 2)
    // moves the old items 2 and 3 to 3 and 4 and returns 2.
    if (index < 1 || static_cast<std::size_t>(index) > items_.size() + 1)
        throw ComError(DISP_E_BADINDEX, "ValueList",
                       "Index " + std::to_string(index) + " is outside 1.." + std::to_string(items_.size() + 1));
    items_.insert(items_.begin() + (index - 1), std::move(item));
    return index;
}

Variant ValueList::Item(std::int32_t index) const {
    std::lock_guard lock(mutex_);
    return items_[CheckedIndex(index)];
}

void ValueList::SetItem(std::int32_t index, Variant item) {
    std::lock_guard lock(mutex_);
    items_[CheckedIndex(index)] = std::move(item);
}

Ref<ValueList> ValueList::Clone() const {
    // The copy is created before locking, and only this list's lock is taken because the new list
    // is not yet reachable from anywhere else.
    auto copy = New();
    std::lock_guard lock(mutex_);
    copy->items_ = items_;
    return copy;
}

std::vector<Variant> ValueList::Items() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers can walk it without holding the lock.
    return items_;
}

const DispatchTable& ValueList::Dispatch() const {
    static const DispatchTable table = [] {
        DispatchTable t;
        using Self = ValueList;
        auto item = +[](Self& s, Args& a) { return s.Item(a[0].ToInt32()); };
        auto setItem = +[](Self& s, Args& a) {
            s.SetItem(a[0].ToInt32(), a[1]);
            return Variant();
        };
        t.Get<Self>("Count", {}, +[](Self& s, Args&) { return Variant(s.Count()); });
        t.Get<Self>("LowerBound", {}, +[](Self& s, Args&) { return Variant(s.LowerBound()); });
        t.Get<Self>("UpperBound", {}, +[](Self& s, Args&) { return Variant(s.UpperBound()); });
        t.Method<Self>("Add", {{"Item"}, {"Index", true, true, Variant(std::int32_t{0})}}, +[](Self& s, Args& a) {
            // The by-reference Index argument receives the position the item took, for example
            // Count+1 when it was passed as 0.
            a[1] = Variant(s.Add(a[0], a[1].ToInt32()));
            return Variant();
        });
        t.Get<Self>("Item", {{"Index"}}, item);
        t.Put<Self>("Item", {{"Index"}, {"NewValue"}}, setItem);
        t.PutRef<Self>("Item", {{"Index"}, {"NewValue"}}, setItem);
        t.Method<Self>("Clone", {}, +[](Self& s, Args&) { return Variant(s.Clone()); });
        // The nameless entries make Item the default member, so list(i) reads and list(i) = v
        // writes.
        t.Get<Self>("", {{"Index"}}, item);
        t.Put<Self>("", {{"Index"}, {"NewValue"}}, setItem);
        return t;
    }();
    return table;
}

}  // namespace automation
