/*
 * Turns an item's FID and type code into the texts its SQL needs: the value column name, the
 * column type for DDL and the quoted type name of the formula row.
 */
#include "carditem/CustomItemModel.h"

namespace dozud {

std::string ValueColumnName(std::int32_t fid) { return "F" + std::to_string(fid); }

std::string ColumnTypeText(std::int32_t type, std::string_view size, std::string_view scale) {
    switch (type) {
        // For FID 7, type 0, size "18" and scale "2" the column reads "F7 Decimal(18,2)".
        case kTypeNumber: return " Decimal(" + std::string(size) + "," + std::string(scale) + ")";
        case kTypeText: return " Varchar(" + std::string(size) + ")";
        case kTypeDate: return " Datetime";
        case kTypeLogical: return " Bit";
        case kTypeAccountingItem:
        case kTypePicture: return " Int";
        default: return {};
    }
}

std::string_view FormulaTypeName(std::int32_t type) {
    switch (type) {
        case kTypeNumber: return "'数值'";
        case kTypeText: return "'字符'";
        case kTypeDate: return "'日期'";
        case kTypeLogical: return "'逻辑'";
        case kTypeAccountingItem: return "'核算项目'";
        case kTypePicture: return "'图片'";
        default: return {};
    }
}

}  // namespace dozud
