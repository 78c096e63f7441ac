#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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

// The value a property getter's result travels as: an enumeration as its std::int32_t, an object
// reference as the object (a null one as Nothing), anything else as the Variant of that type.
template <class G>
Variant ToVariant(const G& value) {
    if constexpr (std::is_enum_v<G>)
        return Variant(static_cast<std::int32_t>(value));
    else
        return Variant(value);
}

// A property put's new value converted to the setter's parameter type S: an enumeration or an
// integer of up to 32 bits through ToInt32 and a cast (a narrower integer keeps the low bits),
// bool through ToBool, std::string and std::string_view through ToString, a Variant as it is.
// The conversions raise ChangeType's errors (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW).
template <class S>
decltype(auto) FromVariant(const Variant& value) {
    using D = std::remove_cvref_t<S>;
    if constexpr (std::is_same_v<D, Variant>)
        return (value);
    else if constexpr (std::is_same_v<D, bool>)
        return value.ToBool();
    else if constexpr (std::is_enum_v<D> || (std::is_integral_v<D> && sizeof(D) <= sizeof(std::int32_t)))
        return static_cast<D>(value.ToInt32());
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return value.ToString();  // a string_view parameter sees the temporary for the whole call
    else
        static_assert(std::is_same_v<D, Variant>, "no conversion from Variant to this setter's parameter");
}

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

    // A method without arguments that returns nothing (Empty to the caller).
    template <class T>
    DispatchTable& Method(std::string name, void (T::*fn)()) {
        return Add({std::move(name), InvokeKind::Method, {}, [fn](Object& self, Args&) {
                        (static_cast<T&>(self).*fn)();
                        return Variant();
                    }});
    }
    // A read-only property: its get returns the getter's result through ToVariant.
    template <class T, class G>
    DispatchTable& Property(std::string name, G (T::*get)() const) {
        return Add({std::move(name), InvokeKind::PropertyGet, {}, [get](Object& self, Args&) {
                        return ToVariant((static_cast<const T&>(self).*get)());
                    }});
    }
    // A read-only property with one argument (a collection's Item), named `param` and converted
    // for the getter through FromVariant.
    template <class T, class G, class I>
    DispatchTable& Property(std::string name, std::string param, G (T::*get)(I) const) {
        return Add(
            {std::move(name), InvokeKind::PropertyGet, {{std::move(param)}}, [get](Object& self, Args& a) {
                 return ToVariant((static_cast<const T&>(self).*get)(FromVariant<I>(a[0])));
             }});
    }
    // A read/write property: the get as above and a put (with `alsoPutRef`, a put-ref too) whose
    // one argument "NewValue" reaches the setter through FromVariant. The puts return Empty.
    template <class T, class G, class S>
    DispatchTable& Property(std::string name, G (T::*get)() const, void (T::*set)(S),
                            bool alsoPutRef = false) {
        Property(name, get);
        auto put = [set](Object& self, Args& a) {
            (static_cast<T&>(self).*set)(FromVariant<S>(a[0]));
            return Variant();
        };
        Add({name, InvokeKind::PropertyPut, {{"NewValue"}}, put});
        if (alsoPutRef) Add({name, InvokeKind::PropertyPutRef, {{"NewValue"}}, put});
        return *this;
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
