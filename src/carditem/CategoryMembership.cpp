// Assigning custom items to asset categories and removing them.
#include "carditem/CardItemUpdate.h"

namespace dozud {

std::int32_t CardItemUpdate::CreateGroupItem(const std::string& sDsn, const NamedValuesRef&) {
    Begin(frames::CreateGroupItem, sDsn);
    frame::NotImplemented(frames::CreateGroupItem, kCardItemUpdatePrefix);
}

std::int32_t CardItemUpdate::CreateDeviceGroupItem(const std::string& sDsn, const NamedValuesRef&) {
    Begin(frames::CreateDeviceGroupItem, sDsn);
    frame::NotImplemented(frames::CreateDeviceGroupItem, kCardItemUpdatePrefix);
}

void CardItemUpdate::DeleteGroupItem(const std::string& sDsn, const NamedValuesRef&) {
    Begin(frames::DeleteGroupItem, sDsn);
    frame::NotImplemented(frames::DeleteGroupItem, kCardItemUpdatePrefix);
}

void CardItemUpdate::DeleteDeviceGroupItem(const std::string& sDsn, const NamedValuesRef&) {
    Begin(frames::DeleteDeviceGroupItem, sDsn);
    frame::NotImplemented(frames::DeleteDeviceGroupItem, kCardItemUpdatePrefix);
}

}  // namespace dozud
