#include "carditem/CardItemUpdate.h"

namespace dozud {

using automation::Args;
using automation::ParamInfo;
using automation::Variant;

namespace {

void Begin(const MethodFrame& method, RequestContext& context, const std::string& sDsn) {
    frame::Begin(method, kCardItemUpdatePrefix, context, sDsn, /*readOnly=*/false);
}

[[noreturn]] void Unbuilt(const MethodFrame& method) { frame::NotImplemented(method, kCardItemUpdatePrefix); }

automation::Ref<automation::NamedValues> NamedValuesArg(const Variant& v, std::string_view name) {
    if (v.IsObject() && !v.AsObject()) return nullptr;
    auto nv = v.As<automation::NamedValues>();
    if (!nv)
        throw automation::ComError(automation::DISP_E_TYPEMISMATCH, "CardItemUpdate",
                                   "Type mismatch: '" + std::string(name) + "' must be a NamedValues container");
    return nv;
}

automation::ObjectRef ObjectArg(const Variant& v, std::string_view name) {
    if (!v.IsObject())
        throw automation::ComError(automation::DISP_E_TYPEMISMATCH, "CardItemUpdate",
                                   "Type mismatch: '" + std::string(name) + "' must be an object");
    return v.AsObject();
}

}  // namespace

std::int32_t CardItemUpdate::Create(const std::string& sDsn, const ObjectRef&) {
    Begin(frames::Create, context_, sDsn);
    Unbuilt(frames::Create);
}

std::int32_t CardItemUpdate::CreateGroupItem(const std::string& sDsn, const NamedValuesRef&) {
    Begin(frames::CreateGroupItem, context_, sDsn);
    Unbuilt(frames::CreateGroupItem);
}

std::int32_t CardItemUpdate::DeviceCreate(const std::string& sDsn, const ObjectRef&) {
    Begin(frames::DeviceCreate, context_, sDsn);
    Unbuilt(frames::DeviceCreate);
}

std::int32_t CardItemUpdate::CreateDeviceGroupItem(const std::string& sDsn, const NamedValuesRef&) {
    Begin(frames::CreateDeviceGroupItem, context_, sDsn);
    Unbuilt(frames::CreateDeviceGroupItem);
}

void CardItemUpdate::Update(const std::string& sDsn, std::int32_t, const NamedValuesRef&) {
    Begin(frames::Update, context_, sDsn);
    Unbuilt(frames::Update);
}

void CardItemUpdate::DeviceUpdate(const std::string& sDsn, std::int32_t, const NamedValuesRef&) {
    Begin(frames::DeviceUpdate, context_, sDsn);
    Unbuilt(frames::DeviceUpdate);
}

// Delete has no business work of its own: its frame is the whole method.
void CardItemUpdate::Delete(const std::string& sDsn, std::int32_t) {
    Begin(frames::Delete, context_, sDsn);
    frame::End(frames::Delete);
}

void CardItemUpdate::DeleteGroupItem(const std::string& sDsn, const NamedValuesRef&) {
    Begin(frames::DeleteGroupItem, context_, sDsn);
    Unbuilt(frames::DeleteGroupItem);
}

void CardItemUpdate::DeleteDeviceGroupItem(const std::string& sDsn, const NamedValuesRef&) {
    Begin(frames::DeleteDeviceGroupItem, context_, sDsn);
    Unbuilt(frames::DeleteDeviceGroupItem);
}

void CardItemUpdate::DeleteCardItem(const std::string& sDsn, std::int32_t) {
    Begin(frames::DeleteCardItem, context_, sDsn);
    Unbuilt(frames::DeleteCardItem);
}

void CardItemUpdate::DeleteDeviceItem(const std::string& sDsn, const Variant&) {
    Begin(frames::DeleteDeviceItem, context_, sDsn);
    Unbuilt(frames::DeleteDeviceItem);
}

const automation::DispatchTable& CardItemUpdate::Dispatch() const {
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
            s.DeleteDeviceItem(a[0].ToString(), a[1]);
            return Variant();
        });
        return t;
    }();
    return table;
}

}  // namespace dozud
