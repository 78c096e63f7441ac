/*
 * Resolves late-bound calls. Add records each member and indexes its name without regard to case.
 * Find picks the member for a name and a kind, and Invoke checks and completes the arguments
 * before calling that member. Object forwards its own calls to its class's table.
 */
#include "automation/Object.h"

#include "automation/ChangeType.h"

namespace automation {

DispatchTable& DispatchTable::Add(MemberInfo member) {
    // Duplicate names are kept, since a get, a put and a put-ref under one name are separate
    // entries.
    byName_.emplace(member.name, members_.size());
    members_.push_back(std::move(member));
    return *this;
}

const MemberInfo* DispatchTable::Find(std::string_view name, InvokeKind kind) const {
    auto [first, last] = byName_.equal_range(name);
    const MemberInfo* fallback = nullptr;
    for (auto it = first; it != last; ++it) {
        const MemberInfo& m = members_[it->second];
        // An exact kind wins at once. Otherwise the first partner kind seen is kept, so a Method
        // call on a name that has only a PropertyGet still answers.
        if (m.kind == kind) return &m;
        const bool getter = [&] {
            switch (kind) {
                case InvokeKind::Method: return m.kind == InvokeKind::PropertyGet;
                case InvokeKind::PropertyGet: return m.kind == InvokeKind::Method;
                case InvokeKind::PropertyPut: return m.kind == InvokeKind::PropertyPutRef;
                case InvokeKind::PropertyPutRef: return m.kind == InvokeKind::PropertyPut;
            }
            return false;
        }();
        if (getter && !fallback) fallback = &m;
    }
    return fallback;
}

Variant DispatchTable::Invoke(Object& self, std::string_view typeName, std::string_view name, InvokeKind kind,
                              Args& args) const {
    const MemberInfo* member = Find(name, kind);
    if (!member) {
        throw ComError(DISP_E_UNKNOWNNAME, std::string(typeName),
                       "Unknown name: '" + std::string(name) + "' is not a member of " + std::string(typeName));
    }
    const auto& params = member->params;
    std::size_t required = 0;
    // required is one past the last non-optional parameter. For example, parameters (A, B
    // optional, C) give required 3, so B cannot be left out by count.
    for (std::size_t i = 0; i < params.size(); ++i)
        if (!params[i].optional) required = i + 1;
    if (args.size() < required || args.size() > params.size()) {
        throw ComError(DISP_E_BADPARAMCOUNT, std::string(typeName),
                       "Invalid number of parameters: " + std::string(typeName) + "." + member->name + " takes " +
                           (required == params.size() ? std::to_string(required)
                                                      : std::to_string(required) + " to " +
                                                            std::to_string(params.size())) +
                           ", got " + std::to_string(args.size()));
    }
    // Pads to the full count with Missing, so the loop fills every left-out argument, whether it
    // was absent at the end or passed as Missing.
    args.resize(params.size(), Variant::Missing());
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (!args[i].IsMissing()) continue;
        // A Missing value in a required slot passes the count check but is rejected here.
        if (!params[i].optional) {
            throw ComError(DISP_E_PARAMNOTFOUND, std::string(typeName),
                           "Parameter not found: " + member->name + " needs '" + params[i].name + "'");
        }
        args[i] = params[i].defaultValue;
    }
    return member->call(self, args);
}

Variant Object::Invoke(std::string_view name, InvokeKind kind, Args& args) {
    return Dispatch().Invoke(*this, TypeName(), name, kind, args);
}

void Object::PutProperty(std::string_view name, Variant value) {
    // The new value is sent as the only argument.
    Args args{std::move(value)};
    Invoke(name, InvokeKind::PropertyPut, args);
}

std::int32_t ArgInt32(const Args& args, std::size_t index) { return args.at(index).ToInt32(); }
std::string ArgString(const Args& args, std::size_t index) { return args.at(index).ToString(); }
bool ArgBool(const Args& args, std::size_t index) { return args.at(index).ToBool(); }
// Unlike the helpers above, which throw from at() past the end, this treats an index beyond the
// arguments as missing.
bool ArgMissing(const Args& args, std::size_t index) { return index >= args.size() || args[index].IsMissing(); }

}  // namespace automation
