#pragma once
#include <cstdint>
#include <string>

#include "automation/Object.h"
#include "automation/ValueList.h"
#include "frame/RequestContext.h"

namespace dozud {

// The query class of custom items (ProgID "DOZUDCardItem.CardItemInfo"): reads definitions,
// category items, item classes and stored files. Keeps nothing between calls that a caller could
// observe: every method builds a fresh request context from its descriptor. Apartment model: one
// thread, one call at a time. Transactions supported: it joins a caller's transaction when there
// is one (so that the maintenance class reads its own changes) and starts none.
class CardItemInfo final : public automation::Object {
public:
    using ObjectRef = automation::ObjectRef;
    using Variant = automation::Variant;

    ObjectRef GetList(const std::string& sDsn, std::int32_t GroupID = 0, std::int32_t Options = 0,
                      const std::string& Sort = "", std::int32_t CursorLocation = 3);
    ObjectRef GetDeviceList(const std::string& sDsn, std::int32_t GroupID = 0, std::int32_t Options = 0,
                            const std::string& Sort = "", std::int32_t CursorLocation = 3);
    ObjectRef GetDefineItemList(const std::string& sDsn, std::int32_t& Basic, std::int32_t Options = 0,
                                const std::string& Sort = "", std::int32_t CursorLocation = 3);
    ObjectRef GetDeviceDefineItemList(const std::string& sDsn, std::int32_t& Basic, std::int32_t Options = 0,
                                      const std::string& Sort = "", std::int32_t CursorLocation = 3);
    ObjectRef GetDetail(const std::string& sDsn, std::int32_t id, bool& bDeviceRep);
    ObjectRef GetDetailByNumber(const std::string& sDsn, const std::string& Number);
    ObjectRef GetGroupCardItems_1(const std::string& sDsn, std::int32_t GroupID, std::int32_t& FieldId,
                                  std::int32_t bCardGroup = -1, const Variant& strFilter = Variant(""));
    ObjectRef GetGroupCardItems(const std::string& sDsn, std::int32_t GroupID, bool bCardGroup = true,
                                const std::string& strFilter = "");
    ObjectRef GetItemClass(const std::string& sDsn, std::int32_t ItemClassID = 0, std::int32_t CursorLocation = 3);
    std::int32_t GetFileContent(const std::string& sDsn, std::int32_t varKey, automation::ByteArray& byteBuffer);

    std::string_view TypeName() const override { return "CardItemInfo"; }
    const automation::DispatchTable& Dispatch() const override;

    const RequestContext& Context() const { return context_; }

private:
    // The "Define" list of GetList and GetDeviceList: the category's items as row dictionaries.
    automation::Ref<automation::ValueList> DefineList(const std::string& sDsn, std::int32_t GroupID,
                                                      std::int32_t bCardGroup);

    RequestContext context_;
};

}  // namespace dozud
