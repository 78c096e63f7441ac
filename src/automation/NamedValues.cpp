/*
 * Implements the keyed container. entries_ holds the key and value pairs in the order they were
 * added, and index_ maps each key, compared without regard to case, to its slot in entries_. Every
 * member takes mutex_ before it reads or changes either one, so the two always agree. The dispatch
 * table sends late-bound calls to these same members.
 */
#include "automation/NamedValues.h"

namespace automation {

std::int32_t NamedValues::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::int32_t>(entries_.size());
}

std::string NamedValues::Name(std::int32_t position) const {
    std::lock_guard lock(mutex_);
    // The lower bound is tested first, so a zero or negative position is never cast to size_t;
    // position 1 reads entries_[0].
    if (position < 1 || static_cast<std::size_t>(position) > entries_.size())
        throw ComError(DISP_E_BADINDEX, "NamedValues",
                       "Position " + std::to_string(position) + " is outside 1.." + std::to_string(entries_.size()));
    return entries_[static_cast<std::size_t>(position) - 1].first;
}

Variant NamedValues::Value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end())
        throw ComError(errInvalidProcedureCall, "NamedValues", "Key not found: '" + std::string(key) + "'");
    return entries_[it->second].second;
}

void NamedValues::SetValue(std::string_view key, Variant value) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    // A key that differs only in case from a stored one lands here, so the value is replaced and
    // the key keeps its first spelling.
    if (it != index_.end()) {
        entries_[it->second].second = std::move(value);
        return;
    }
    // The index is given entries_.size() before the push, which is exactly the slot the new pair
    // takes.
    index_.emplace(std::string(key), entries_.size());
    entries_.emplace_back(std::string(key), std::move(value));
}

bool NamedValues::Lookup(std::string_view key, Variant* value) const {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    if (value) *value = entries_[it->second].second;
    return true;
}

Variant NamedValues::ValueOrDefault(std::string_view key, const Variant& defaultValue) const {
    // Lookup takes the lock itself, so this method must not lock too, because std::mutex is not
    // recursive.
    Variant v;
    return Lookup(key, &v) ? v : defaultValue;
}

Ref<NamedValues> NamedValues::Clone() const {
    // The copy is created before the lock is taken, and its own mutex is never locked, since
    // nothing else holds the new object yet.
    auto copy = New();
    std::lock_guard lock(mutex_);
    copy->entries_ = entries_;
    copy->index_ = index_;
    return copy;
}

std::vector<std::pair<std::string, Variant>> NamedValues::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

const DispatchTable& NamedValues::Dispatch() const {
    static const DispatchTable table = [] {
        DispatchTable t;
        using Self = NamedValues;
        // The key arrives as a Variant and is converted to text, so an absent key raises error 5
        // through Value.
        auto value = +[](Self& s, Args& a) { return s.Value(a[0].ToString()); };
        auto let = +[](Self& s, Args& a) {
            s.SetValue(a[0].ToString(), a[1]);
            return Variant();
        };
        t.Get<Self>("Count", {}, +[](Self& s, Args&) { return Variant(s.Count()); });
        t.Get<Self>("Name", {{"Index"}}, +[](Self& s, Args& a) { return Variant(s.Name(a[0].ToInt32())); });
        t.Get<Self>("Value", {{"Name"}}, value);
        t.Put<Self>("Value", {{"Name"}, {"NewValue"}}, let);
        // The put and the put-ref share one body, so let and set assign alike.
        t.PutRef<Self>("Value", {{"Name"}, {"NewValue"}}, let);
        // The second parameter is optional and by-reference. It is written back only when the key
        // is found, so otherwise the caller's variable keeps its old value.
        t.Method<Self>("Lookup", {{"Name"}, {"Value", true, true}}, +[](Self& s, Args& a) {
            Variant v;
            const bool found = s.Lookup(a[0].ToString(), &v);
            if (found) a[1] = std::move(v);
            return Variant(found);
        });
        t.Method<Self>("ValueOrDefault", {{"Name"}, {"Default"}},
                       +[](Self& s, Args& a) { return s.ValueOrDefault(a[0].ToString(), a[1]); });
        t.Method<Self>("Clone", {}, +[](Self& s, Args&) { return Variant(s.Clone()); });
        // The default member reads and writes like Value.
        t.Get<Self>("", {{"Name"}}, value);
        t.Put<Self>("", {{"Name"}, {"NewValue"}}, let);
        t.PutRef<Self>("", {{"Name"}, {"NewValue"}}, let);
        return t;
    }();
    return table;
}

}  // namespace automation
