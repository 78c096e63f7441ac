// Deleting custom items with their value columns.
#include "carditem/CardItemUpdate.h"

namespace dozud {

void CardItemUpdate::DeleteCardItem(const std::string& sDsn, std::int32_t) {
    Begin(frames::DeleteCardItem, sDsn);
    frame::NotImplemented(frames::DeleteCardItem, kCardItemUpdatePrefix);
}

void CardItemUpdate::DeleteDeviceItem(const std::string& sDsn, const Variant&) {
    Begin(frames::DeleteDeviceItem, sDsn);
    frame::NotImplemented(frames::DeleteDeviceItem, kCardItemUpdatePrefix);
}

}  // namespace dozud
