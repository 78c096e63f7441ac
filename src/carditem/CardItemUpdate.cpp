/*
 * Binds the automation names of the maintenance class to its C++ methods and converts each call's
 * variant arguments to the types those methods take. The dispatch table maps every name to its
 * parameter names and a lambda, and each lambda reads the arguments by position in that order.
 * Create and DeviceCreate accept any object as Prop, while the other Prop-taking methods require a
 * NamedValues container. Delete is defined here too, and every method enters through Begin.
 */
#include "carditem/CardItemUpdate.h"

namespace dozud {

using automation::Args;
using automation::ParamInfo;
using automation::Variant;

namespace {

// A Nothing argument (an object variant without an object) yields a null reference rather than an
// error. Any other value that does not convert to NamedValues raises DISP_E_TYPEMISMATCH naming
// the parameter.
automation::Ref<automation::NamedValues> NamedValuesArg(const Variant& v, std::string_view name) {
    if (v.IsObject() && !v.AsObject()) return nullptr;
    auto nv = v.As<automation::NamedValues>();
    if (!nv)
        throw automation::ComError(automation::DISP_E_TYPEMISMATCH, "CardItemUpdate",
                                   "Type mismatch: '" + std::string(name) + "' must be a NamedValues container");
    return nv;
}

// Only checks that the variant is an object; a Nothing object is returned as a null reference.
automation::ObjectRef ObjectArg(const Variant& v, std::string_view name) {
    if (!v.IsObject())
        throw automation::ComError(automation::DISP_E_TYPEMISMATCH, "CardItemUpdate",
                                   "Type mismatch: '" + std::string(name) + "' must be an object");
    return v.AsObject();
}

}  // namespace

// Delete has no business work of its own: its frame is the whole method.
void CardItemUpdate::Delete(const std::string& sDsn, std::int32_t) {
    Begin(frames::Delete, sDsn);
    frame::End(frames::Delete);
}

void CardItemUpdate::Begin(const MethodFrame& method, const std::string& sDsn) {
    // Opens the frame in write mode with this class's prefix, filling context_ for the rest of the
    // call.
    frame::Begin(method, kCardItemUpdatePrefix, context_, sDsn, /*readOnly=*/false);
}

const automation::DispatchTable& CardItemUpdate::Dispatch() const {
    // A function-local static, so the table is built once on first use and shared by all
    // instances.
    static const automation::DispatchTable table = [] {
        using Self = CardItemUpdate;
        const ParamInfo dsn{"sDsn"};
        automation::DispatchTable t;
        t.Method<Self>("Create", {dsn, {"Prop"}}, +[](Self& s, Args& a) {
            return Variant(s.Create(a[0].ToString(), ObjectArg(a[1], "Prop")));
        });
        t.Method<Self>("CreateGroupItem", {dsn, {"Prop"}}, +[](Self& s, Args& a) {
            return Variant(s.CreateGroupItem(a[0].ToString(), NamedValuesArg(a[1], "Prop")));
        });
        t.Method<Self>("DeviceCreate", {dsn, {"Prop"}}, +[](Self& s, Args& a) {
            return Variant(s.DeviceCreate(a[0].ToString(), ObjectArg(a[1], "Prop")));
        });
        t.Method<Self>("CreateDeviceGroupItem", {dsn, {"Prop"}}, +[](Self& s, Args& a) {
            return Variant(s.CreateDeviceGroupItem(a[0].ToString(), NamedValuesArg(a[1], "Prop")));
        });
        // Methods with no result answer an empty Variant.
        t.Method<Self>("Update", {dsn, {"itemID"}, {"Prop"}}, +[](Self& s, Args& a) {
            s.Update(a[0].ToString(), a[1].ToInt32(), NamedValuesArg(a[2], "Prop"));
            return Variant();
        });
        t.Method<Self>("DeviceUpdate", {dsn, {"itemID"}, {"Prop"}}, +[](Self& s, Args& a) {
            s.DeviceUpdate(a[0].ToString(), a[1].ToInt32(), NamedValuesArg(a[2], "Prop"));
            return Variant();
        });
        t.Method<Self>("Delete", {dsn, {"GroupID"}}, +[](Self& s, Args& a) {
            s.Delete(a[0].ToString(), a[1].ToInt32());
            return Variant();
        });
        t.Method<Self>("DeleteGroupItem", {dsn, {"Prop"}}, +[](Self& s, Args& a) {
            s.DeleteGroupItem(a[0].ToString(), NamedValuesArg(a[1], "Prop"));
            return Variant();
        });
        t.Method<Self>("DeleteDeviceGroupItem", {dsn, {"Prop"}}, +[](Self& s, Args& a) {
            s.DeleteDeviceGroupItem(a[0].ToString(), NamedValuesArg(a[1], "Prop"));
            return Variant();
        });
        t.Method<Self>("DeleteCardItem", {dsn, {"itemID"}}, +[](Self& s, Args& a) {
            s.DeleteCardItem(a[0].ToString(), a[1].ToInt32());
            return Variant();
        });
        t.Method<Self>("DeleteDeviceItem", {dsn, {"itemID"}}, +[](Self& s, Args& a) {
            // itemID is passed on as the raw Variant, unconverted.
            s.DeleteDeviceItem(a[0].ToString(), a[1]);
            return Variant();
        });
        return t;
    }();
    return table;
}

}  // namespace dozud
