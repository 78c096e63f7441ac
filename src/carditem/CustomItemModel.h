#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace dozud {

// The custom item model: the two kinds of item, their definition, value and category tables,
// the type codes with the SQL type of the value column, and the type names of the
// depreciation-formula row. Plain constants and pure functions: any thread.

enum class ItemKind { Card, Device };

struct ItemTables {
    std::string_view definition;  // T_FaCardItemDefine / T_FaDeviceItemDefine
    std::string_view groupItem;   // T_FaGroupItem / T_FaDeviceGroupItem
};

inline constexpr ItemTables kCardTables{"T_FaCardItemDefine", "T_FaGroupItem"};
inline constexpr ItemTables kDeviceTables{"T_FaDeviceItemDefine", "T_FaDeviceGroupItem"};
inline constexpr std::string_view kCardValueTable = "T_FaCardItem";
inline constexpr std::string_view kBalanceCardValueTable = "T_FaBalCardItem";
inline constexpr std::string_view kDeviceValueTable = "T_FaDeviceItem";
inline constexpr std::string_view kFormulaItemTable = "T_Fadeprformulaitems";
inline constexpr std::int32_t kFormulaRowType = 4;  // Ftype of a custom card item's formula row

// FType of a definition row.
enum ItemType : std::int32_t {
    kTypeNumber = 0,
    kTypeText = 1,
    kTypeDate = 2,
    kTypeLogical = 3,
    kTypeAccountingItem = 4,
    kTypePicture = 5,
};

// Size of the display-name columns as the maintenance methods describe them.
inline constexpr std::int32_t kShowNameSize = 80;
inline constexpr std::int32_t kShowNameLanguageSize = 255;

// The name of an item's value column: "F" followed by its FID.
std::string ValueColumnName(std::int32_t fid);

// The SQL type of an item's value column, beginning with a blank so that it follows "F" + FID
// directly: " Decimal(FSize,FScale)", " Varchar(FSize)", " Datetime", " Bit", " Int" (types 4 and
// 5); empty for any other code. `size` and `scale` are written as the caller gave them.
std::string ColumnTypeText(std::int32_t type, std::string_view size, std::string_view scale);

// The type name written to the formula row, apostrophes included ("'数值'" ...); empty for a code
// outside 0..5.
std::string_view FormulaTypeName(std::int32_t type);

}  // namespace dozud
