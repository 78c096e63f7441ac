#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace dozud {

enum class Vote { None, SetComplete, SetAbort };

// What the frame of one public method does around its business work: the error source it sets
// (class prefix + suffix; an empty suffix leaves the thread's source unchanged), the vote it casts
// at entry, the access mask it checks with object type 30 and operation 2 (0: no check), whether
// it writes the operation log, and the vote it casts as its last step.
struct MethodFrame {
    std::string_view method;
    std::string_view sourceSuffix;
    Vote entryVote;
    std::int32_t accessMask;
    bool logs;
    Vote endVote;
};

inline constexpr std::string_view kCardItemInfoPrefix = "DozUdCardItem.CardItemInfo";
inline constexpr std::string_view kCardItemUpdatePrefix = "DozUdCardItem.CardItemUpdate";
inline constexpr std::int32_t kCardItemObjectType = 30;
inline constexpr std::int32_t kCardItemOperation = 2;

inline constexpr std::int32_t kMaskRead = 0x200000;
inline constexpr std::int32_t kMaskCreate = 0x20000;
inline constexpr std::int32_t kMaskUpdate = 0x400000;
inline constexpr std::int32_t kMaskDelete = 0x10000;

// The frames of both classes, in interface order. Several methods carry the suffix of a sister
// method; the table is the rule.
namespace frames {
using enum Vote;
inline constexpr MethodFrame GetList{"GetList", ".Getlist", SetComplete, kMaskRead, false, None};
inline constexpr MethodFrame GetDeviceList{"GetDeviceList", ".GetDeviceList", SetComplete, kMaskRead, false, None};
inline constexpr MethodFrame GetDefineItemList{"GetDefineItemList", ".GetDefineItemList", SetComplete, kMaskRead,
                                               false, None};
inline constexpr MethodFrame GetDeviceDefineItemList{"GetDeviceDefineItemList", ".GetDefineItemList", SetComplete,
                                                     kMaskRead, false, None};
inline constexpr MethodFrame GetDetail{"GetDetail", ".GetDetail", SetComplete, kMaskRead, false, None};
inline constexpr MethodFrame GetDetailByNumber{"GetDetailByNumber", ".GetDetailByNumber", SetComplete, kMaskRead,
                                               false, None};
inline constexpr MethodFrame GetGroupCardItems_1{"GetGroupCardItems_1", "", None, kMaskRead, false, None};
inline constexpr MethodFrame GetGroupCardItems{"GetGroupCardItems", "", None, 0, false, None};
inline constexpr MethodFrame GetItemClass{"GetItemClass", ".GetItemClass", SetComplete, kMaskRead, false, None};
inline constexpr MethodFrame GetFileContent{"GetFileContent", ".GetFileContent", SetComplete, kMaskRead, false,
                                            None};

inline constexpr MethodFrame Create{"Create", ".Create", SetAbort, kMaskCreate, true, SetComplete};
inline constexpr MethodFrame CreateGroupItem{"CreateGroupItem", ".CreateCreateGroupItem", SetAbort, kMaskCreate,
                                             true, SetComplete};
inline constexpr MethodFrame DeviceCreate{"DeviceCreate", ".Create", SetAbort, kMaskCreate, true, SetComplete};
inline constexpr MethodFrame CreateDeviceGroupItem{"CreateDeviceGroupItem", ".CreateCreateGroupItem", SetAbort,
                                                   kMaskCreate, true, SetComplete};
inline constexpr MethodFrame Update{"Update", ".Update", SetAbort, kMaskUpdate, true, SetComplete};
inline constexpr MethodFrame DeviceUpdate{"DeviceUpdate", ".DeviceUpdate", SetAbort, kMaskUpdate, true, SetComplete};
inline constexpr MethodFrame Delete{"Delete", ".Delete", SetAbort, kMaskDelete, false, SetComplete};
inline constexpr MethodFrame DeleteGroupItem{"DeleteGroupItem", ".DeleteGroupItem", SetAbort, kMaskDelete, true,
                                             SetComplete};
inline constexpr MethodFrame DeleteDeviceGroupItem{"DeleteDeviceGroupItem", ".DeleteDeviceGroupItem", SetAbort,
                                                   kMaskDelete, true, SetComplete};
inline constexpr MethodFrame DeleteCardItem{"DeleteCardItem", ".DeleteCardItem", SetAbort, kMaskDelete, true,
                                            SetComplete};
inline constexpr MethodFrame DeleteDeviceItem{"DeleteDeviceItem", ".DeleteCardItem", SetAbort, kMaskDelete, true,
                                              SetComplete};
}  // namespace frames

}  // namespace dozud
