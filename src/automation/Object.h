#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "automation/NoCase.h"
#include "automation/Variant.h"

namespace automation {

// How a member is invoked by name, as IDispatch::Invoke distinguishes it.
enum class InvokeKind { Method = 1, PropertyGet = 2, PropertyPut = 4, PropertyPutRef = 8 };

// Positional arguments of a late-bound call, first argument first. A callee writes its
// by-reference parameters back into their slots; a left-out optional argument is
// Variant::Missing() or simply absent at the end.
using Args = std::vector<Variant>;

struct ParamInfo {
    std::string name;
    bool byRef = false;
    bool optional = false;
    Variant defaultValue = Variant::Missing();  // what a left-out optional argument becomes
};

struct MemberInfo {
    std::string name;
    InvokeKind kind = InvokeKind::Method;
    std::vector<ParamInfo> params;
    std::function<Variant(Object& self, Args& args)> call;
};

// The members of one class that are reachable by name. Built once per class and shared.
// The empty name stands for the default member. Immutable after construction: any thread.
class DispatchTable {
public:
    DispatchTable& Add(MemberInfo member);

    template <class T>
    DispatchTable& Method(std::string name, std::vector<ParamInfo> params, Variant (*fn)(T&, Args&)) {
        return Add({std::move(name), InvokeKind::Method, std::move(params),
                    [fn](Object& self, Args& a) { return fn(static_cast<T&>(self), a); }});
    }
    template <class T>
    DispatchTable& Get(std::string name, std::vector<ParamInfo> params, Variant (*fn)(T&, Args&)) {
        return Add({std::move(name), InvokeKind::PropertyGet, std::move(params),
                    [fn](Object& self, Args& a) { return fn(static_cast<T&>(self), a); }});
    }
    // A property put receives the new value as the last argument.
    template <class T>
    DispatchTable& Put(std::string name, std::vector<ParamInfo> params, Variant (*fn)(T&, Args&)) {
        return Add({std::move(name), InvokeKind::PropertyPut, std::move(params),
                    [fn](Object& self, Args& a) { return fn(static_cast<T&>(self), a); }});
    }
    template <class T>
    DispatchTable& PutRef(std::string name, std::vector<ParamInfo> params, Variant (*fn)(T&, Args&)) {
        return Add({std::move(name), InvokeKind::PropertyPutRef, std::move(params),
                    [fn](Object& self, Args& a) { return fn(static_cast<T&>(self), a); }});
    }

    // The member for a name and kind. A method call also reaches a property get and the other
    // way round; a put-ref reaches a put and the other way round. Null when none answers.
    const MemberInfo* Find(std::string_view name, InvokeKind kind) const;
    // Every member, in the order they were added (the interface order).
    const std::vector<MemberInfo>& Members() const { return members_; }

    // Checks the argument count, fills left-out optional arguments with their defaults and
    // calls the member. DISP_E_UNKNOWNNAME / DISP_E_BADPARAMCOUNT / DISP_E_PARAMNOTFOUND.
    Variant Invoke(Object& self, std::string_view typeName, std::string_view name, InvokeKind kind,
                   Args& args) const;

private:
    std::vector<MemberInfo> members_;
    std::unordered_multimap<std::string, std::size_t, NoCaseHash, NoCaseEqual> byName_;
};

// An automation object: reference counted through Ref<>, reachable by name through Invoke.
// Subclasses give their DispatchTable; C++ callers may use their methods directly. Thread safety
// is each class's own contract.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;

    // The class name reported in errors ("NamedValues", "Recordset", ...).
    virtual std::string_view TypeName() const = 0;
    virtual const DispatchTable& Dispatch() const = 0;

    // Late-bound call by member name (without regard to case).
    virtual Variant Invoke(std::string_view name, InvokeKind kind, Args& args);
    Variant Invoke(std::string_view name, InvokeKind kind = InvokeKind::Method) {
        Args none;
        return Invoke(name, kind, none);
    }
    Variant Call(std::string_view name, Args args) { return Invoke(name, InvokeKind::Method, args); }
    Variant GetProperty(std::string_view name) { return Invoke(name, InvokeKind::PropertyGet); }
    void PutProperty(std::string_view name, Variant value);
};

// Helpers for member bodies: the argument at `index` converted to a type, with the argument
// count already checked by the dispatch table.
std::int32_t ArgInt32(const Args& args, std::size_t index);
std::string ArgString(const Args& args, std::size_t index);
bool ArgBool(const Args& args, std::size_t index);
// True when the argument is absent or Missing.
bool ArgMissing(const Args& args, std::size_t index);

}  // namespace automation
