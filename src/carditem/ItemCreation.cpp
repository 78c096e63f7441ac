// Creating custom items: the definition row, the value columns and the formula row.
#include "carditem/CardItemUpdate.h"

namespace dozud {

std::int32_t CardItemUpdate::Create(const std::string& sDsn, const ObjectRef&) {
    Begin(frames::Create, sDsn);
    frame::NotImplemented(frames::Create, kCardItemUpdatePrefix);
}

std::int32_t CardItemUpdate::DeviceCreate(const std::string& sDsn, const ObjectRef&) {
    Begin(frames::DeviceCreate, sDsn);
    frame::NotImplemented(frames::DeviceCreate, kCardItemUpdatePrefix);
}

}  // namespace dozud
