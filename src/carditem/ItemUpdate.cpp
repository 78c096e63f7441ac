// Changing custom items: the definition row, the value columns' types and the formula row.
#include "carditem/CardItemUpdate.h"

namespace dozud {

void CardItemUpdate::Update(const std::string& sDsn, std::int32_t, const NamedValuesRef&) {
    Begin(frames::Update, sDsn);
    frame::NotImplemented(frames::Update, kCardItemUpdatePrefix);
}

void CardItemUpdate::DeviceUpdate(const std::string& sDsn, std::int32_t, const NamedValuesRef&) {
    Begin(frames::DeviceUpdate, sDsn);
    frame::NotImplemented(frames::DeviceUpdate, kCardItemUpdatePrefix);
}

}  // namespace dozud
