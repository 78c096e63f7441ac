#include "carditem/CardItemInfo.h"

#include "frame/ErrorSource.h"

namespace dozud {

using automation::Args;
using automation::ByteArray;
using automation::ParamInfo;
using automation::Variant;

namespace {

void Begin(const MethodFrame& method, RequestContext& context, const std::string& sDsn) {
    frame::Begin(method, kCardItemInfoPrefix, context, sDsn, /*readOnly=*/true);
}

[[noreturn]] void Unbuilt(const MethodFrame& method) { frame::NotImplemented(method, kCardItemInfoPrefix); }

}  // namespace

automation::ObjectRef CardItemInfo::GetList(const std::string& sDsn, std::int32_t, std::int32_t, const std::string&,
                                            std::int32_t) {
    Begin(frames::GetList, context_, sDsn);
    Unbuilt(frames::GetList);
}

automation::ObjectRef CardItemInfo::GetDeviceList(const std::string& sDsn, std::int32_t, std::int32_t,
                                                  const std::string&, std::int32_t) {
    Begin(frames::GetDeviceList, context_, sDsn);
    Unbuilt(frames::GetDeviceList);
}

automation::ObjectRef CardItemInfo::GetDefineItemList(const std::string& sDsn, std::int32_t&, std::int32_t,
                                                      const std::string&, std::int32_t) {
    Begin(frames::GetDefineItemList, context_, sDsn);
    Unbuilt(frames::GetDefineItemList);
}

automation::ObjectRef CardItemInfo::GetDeviceDefineItemList(const std::string& sDsn, std::int32_t&, std::int32_t,
                                                            const std::string&, std::int32_t) {
    Begin(frames::GetDeviceDefineItemList, context_, sDsn);
    Unbuilt(frames::GetDeviceDefineItemList);
}

automation::ObjectRef CardItemInfo::GetDetail(const std::string& sDsn, std::int32_t, bool&) {
    Begin(frames::GetDetail, context_, sDsn);
    Unbuilt(frames::GetDetail);
}

automation::ObjectRef CardItemInfo::GetDetailByNumber(const std::string& sDsn, const std::string&) {
    Begin(frames::GetDetailByNumber, context_, sDsn);
    Unbuilt(frames::GetDetailByNumber);
}

automation::ObjectRef CardItemInfo::GetGroupCardItems_1(const std::string& sDsn, std::int32_t, std::int32_t&,
                                                        std::int32_t, const Variant&) {
    Begin(frames::GetGroupCardItems_1, context_, sDsn);
    Unbuilt(frames::GetGroupCardItems_1);
}

automation::ObjectRef CardItemInfo::GetGroupCardItems(const std::string& sDsn, std::int32_t GroupID, bool bCardGroup,
                                                      const std::string& strFilter) {
    context_.InitContext(sDsn, /*readOnly=*/true);
    std::int32_t fieldId = 0;
    return GetGroupCardItems_1(sDsn, GroupID, fieldId, bCardGroup ? -1 : 0, Variant(strFilter));
}

automation::ObjectRef CardItemInfo::GetItemClass(const std::string& sDsn, std::int32_t, std::int32_t) {
    Begin(frames::GetItemClass, context_, sDsn);
    Unbuilt(frames::GetItemClass);
}

std::int32_t CardItemInfo::GetFileContent(const std::string& sDsn, std::int32_t, ByteArray&) {
    Begin(frames::GetFileContent, context_, sDsn);
    Unbuilt(frames::GetFileContent);
}

const automation::DispatchTable& CardItemInfo::Dispatch() const {
    static const automation::DispatchTable table = [] {
        using Self = CardItemInfo;
        const ParamInfo dsn{"sDsn"};
        const ParamInfo cursorLocation{"CursorLocation", false, true, Variant(std::int32_t{3})};
        const ParamInfo options{"Options", false, true, Variant(std::int32_t{0})};
        const ParamInfo sort{"Sort", false, true, Variant("")};
        automation::DispatchTable t;
        t.Method<Self>("GetList", {dsn, {"GroupID", false, true, Variant(std::int32_t{0})}, options, sort, cursorLocation},
                       +[](Self& s, Args& a) {
                           return Variant(s.GetList(a[0].ToString(), a[1].ToInt32(), a[2].ToInt32(), a[3].ToString(),
                                                    a[4].ToInt32()));
                       });
        t.Method<Self>("GetDeviceList",
                       {dsn, {"GroupID", false, true, Variant(std::int32_t{0})}, options, sort, cursorLocation},
                       +[](Self& s, Args& a) {
                           return Variant(s.GetDeviceList(a[0].ToString(), a[1].ToInt32(), a[2].ToInt32(),
                                                          a[3].ToString(), a[4].ToInt32()));
                       });
        t.Method<Self>("GetDefineItemList",
                       {dsn, {"Basic", true, true, Variant(std::int32_t{0})}, options, sort, cursorLocation},
                       +[](Self& s, Args& a) {
                           std::int32_t basic = a[1].ToInt32();
                           Variant r(s.GetDefineItemList(a[0].ToString(), basic, a[2].ToInt32(), a[3].ToString(),
                                                         a[4].ToInt32()));
                           a[1] = Variant(basic);
                           return r;
                       });
        t.Method<Self>("GetDeviceDefineItemList",
                       {dsn, {"Basic", true, true, Variant(std::int32_t{0})}, options, sort, cursorLocation},
                       +[](Self& s, Args& a) {
                           std::int32_t basic = a[1].ToInt32();
                           Variant r(s.GetDeviceDefineItemList(a[0].ToString(), basic, a[2].ToInt32(),
                                                               a[3].ToString(), a[4].ToInt32()));
                           a[1] = Variant(basic);
                           return r;
                       });
        t.Method<Self>("GetDetail", {dsn, {"id"}, {"bDeviceRep", true, true, Variant(false)}}, +[](Self& s, Args& a) {
            bool device = a[2].ToBool();
            Variant r(s.GetDetail(a[0].ToString(), a[1].ToInt32(), device));
            a[2] = Variant(device);
            return r;
        });
        t.Method<Self>("GetDetailByNumber", {dsn, {"Number"}}, +[](Self& s, Args& a) {
            return Variant(s.GetDetailByNumber(a[0].ToString(), a[1].ToString()));
        });
        t.Method<Self>("GetGroupCardItems_1",
                       {dsn,
                        {"GroupID"},
                        {"FieldId", true, true, Variant(std::int32_t{0})},
                        {"bCardGroup", false, true, Variant(std::int32_t{-1})},
                        {"strFilter", false, true, Variant("")}},
                       +[](Self& s, Args& a) {
                           std::int32_t fieldId = a[2].ToInt32();
                           Variant r(s.GetGroupCardItems_1(a[0].ToString(), a[1].ToInt32(), fieldId, a[3].ToInt32(),
                                                           a[4]));
                           a[2] = Variant(fieldId);
                           return r;
                       });
        t.Method<Self>("GetGroupCardItems",
                       {dsn, {"GroupID"}, {"bCardGroup", false, true, Variant(true)}, {"strFilter", false, true, Variant("")}},
                       +[](Self& s, Args& a) {
                           return Variant(
                               s.GetGroupCardItems(a[0].ToString(), a[1].ToInt32(), a[2].ToBool(), a[3].ToString()));
                       });
        t.Method<Self>("GetItemClass",
                       {dsn, {"ItemClassID", false, true, Variant(std::int32_t{0})}, cursorLocation},
                       +[](Self& s, Args& a) {
                           return Variant(s.GetItemClass(a[0].ToString(), a[1].ToInt32(), a[2].ToInt32()));
                       });
        t.Method<Self>("GetFileContent", {dsn, {"varKey"}, {"byteBuffer", true}}, +[](Self& s, Args& a) {
            // The buffer is replaced only when the file has content; otherwise it stays as passed.
            ByteArray buffer = a[2].Holds<ByteArray>() ? a[2].Get<ByteArray>() : ByteArray{};
            const std::int32_t size = s.GetFileContent(a[0].ToString(), a[1].ToInt32(), buffer);
            if (size > 0) a[2] = Variant(std::move(buffer));
            return Variant(size);
        });
        return t;
    }();
    return table;
}

}  // namespace dozud
