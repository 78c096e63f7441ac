#pragma once
#include <cstdint>
#include <string>

#include "automation/NamedValues.h"
#include "automation/Object.h"
#include "frame/MethodFrame.h"
#include "frame/RequestContext.h"

namespace dozud {

// The maintenance class of custom items (ProgID "DOZUDCardItem.CardItemUpdate"): creates, changes
// and deletes definitions, their value columns and their category assignments. Requires a
// transaction: every method votes SetAbort at entry and SetComplete as its last step, so a call
// that fails part-way leaves the database as it was. Apartment model: one thread, one call at a
// time; nothing is kept between calls. The methods are defined by concern: ItemCreation.cpp,
// ItemUpdate.cpp, CategoryMembership.cpp, ItemDeletion.cpp.
class CardItemUpdate final : public automation::Object {
public:
    using ObjectRef = automation::ObjectRef;
    using NamedValuesRef = automation::Ref<automation::NamedValues>;
    using Variant = automation::Variant;

    std::int32_t Create(const std::string& sDsn, const ObjectRef& Prop);
    std::int32_t CreateGroupItem(const std::string& sDsn, const NamedValuesRef& Prop);
    std::int32_t DeviceCreate(const std::string& sDsn, const ObjectRef& Prop);
    std::int32_t CreateDeviceGroupItem(const std::string& sDsn, const NamedValuesRef& Prop);
    void Update(const std::string& sDsn, std::int32_t itemID, const NamedValuesRef& Prop);
    void DeviceUpdate(const std::string& sDsn, std::int32_t itemID, const NamedValuesRef& Prop);
    void Delete(const std::string& sDsn, std::int32_t GroupID);
    void DeleteGroupItem(const std::string& sDsn, const NamedValuesRef& Prop);
    void DeleteDeviceGroupItem(const std::string& sDsn, const NamedValuesRef& Prop);
    void DeleteCardItem(const std::string& sDsn, std::int32_t itemID);
    void DeleteDeviceItem(const std::string& sDsn, const Variant& itemID);

    std::string_view TypeName() const override { return "CardItemUpdate"; }
    const automation::DispatchTable& Dispatch() const override;

    const RequestContext& Context() const { return context_; }

private:
    // The frame's entry of every method: votes, the request context, the access check.
    void Begin(const MethodFrame& method, const std::string& sDsn);

    RequestContext context_;
};

}  // namespace dozud
