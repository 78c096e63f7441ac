// The data type catalogue of CDataSource: the rows of t_DataTypeInfo, kept per database product
// and version in the shared property group <DBMS Name><DBMS Version>"DataTypeInfo", one row
// dictionary at the position of its type number.
//
// The first request of the process loads every row while later requests wait for it (LoadGate),
// so that no thread reads a catalogue that is still being filled; a load that fails is run again
// by the next request, the rows it stored staying in the group meanwhile. The row of type 72 is
// read again on every request for it.
#include <optional>

#include "ado/Field.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "complus/SharedPropertyGroup.h"
#include "data/CDataSource.h"
#include "data/CacheGroup.h"
#include "frame/CParse.h"
#include "services/RecordConversion.h"

namespace dozud {

using automation::NamedValues;
using automation::Ref;
using automation::Variant;

namespace {

constexpr std::string_view kGroupSuffix = "DataTypeInfo";
constexpr std::int32_t kReloadedType = 72;

// A catalogue column that may be Null.
std::optional<std::int32_t> Bound(const NamedValues& row, std::string_view column) {
    const Variant value = row.Value(column);
    if (value.IsNull()) return std::nullopt;
    return value.ToInt32();
}

// Clamps a scale to the bounds of the row; the minimum wins when the bounds cross.
void ClampScale(const NamedValues& row, std::int32_t& nScale) {
    if (const auto maxScale = Bound(row, "FMaxScale"); maxScale && nScale > *maxScale) nScale = *maxScale;
    if (const auto minScale = Bound(row, "FMinScale"); minScale && nScale < *minScale) nScale = *minScale;
}

bool PrecisionTooLarge(const NamedValues& row, std::int32_t precision) {
    const auto maxPrecision = Bound(row, "FMaxPrecision");
    return maxPrecision && precision > *maxPrecision;
}

// The declaration text with precision and scale filled into the name's "(" ")" pair, or into a
// pair added at its end.
std::string Declaration(const std::string& typeName, const std::string& sizes) {
    const std::size_t open = typeName.find('(');
    if (open == std::string::npos) return typeName + "(" + sizes + ")";
    const std::size_t close = typeName.find(')', open + 1);
    const std::size_t restAt = close == std::string::npos ? open + 1 : close + 1;
    return typeName.substr(0, open + 1) + sizes + ")" + typeName.substr(restAt);
}

}  // namespace

void CDataSource::LoadDataTypeInfo(const Ref<complus::SharedPropertyGroup>& spmGroup,
                                   std::int32_t lDataTypeID) const {
    std::string sql = "select * from t_DataTypeInfo";
    if (lDataTypeID > 0) sql += "\r\n Where FDataType=" + std::to_string(lDataTypeID);

    const auto rs = ado::Recordset::New();
    rs->SetCursorLocation(ado::adUseClient);
    rs->Open(Variant(sql), Variant(ConnectString()));
    while (!rs->Eof()) {
        const std::int32_t type = rs->Fields()->Item(Variant("FDataType"))->Value().ToInt32();
        bool exists = false;
        spmGroup->CreatePropertyByPosition(type, exists)->PutValue(Variant(RecordToValues(*rs)));
        rs->MoveNext();
    }
    rs->Close();
}

Ref<NamedValues> CDataSource::GetTypeCache(std::int32_t lDataTypeID) const {
    const CacheGroup cache = OpenCacheGroup(CacheGroupName(Parse(), kGroupSuffix));
    cache.gate.LoadOnce([&] {
        LoadDataTypeInfo(cache.group, 0);
        return true;
    });
    if (lDataTypeID == kReloadedType) LoadDataTypeInfo(cache.group, kReloadedType);

    const Variant row = cache.group->PropertyByPosition(lDataTypeID)->Value();
    if (auto values = row.As<NamedValues>()) return values;
    throw automation::ComError(
        automation::DISP_E_TYPEMISMATCH, std::string(kDataSourceSource),
        "The type catalogue holds no row for data type " + std::to_string(lDataTypeID));
}

std::int32_t CDataSource::GetActualType(std::int32_t lDataTypeID, std::int32_t Precision,
                                        std::int32_t& nScale, std::int32_t& ActualSize,
                                        std::int32_t& BindType) const {
    const Ref<NamedValues> row = GetTypeCache(lDataTypeID);
    if (PrecisionTooLarge(*row, Precision)) return 0;
    ClampScale(*row, nScale);
    BindType = row->Value("FBindType").ToInt32();
    ActualSize = Bound(*row, "FActualSize").value_or(Precision);
    return row->Value("FActualType").ToInt32();
}

std::string CDataSource::GetTypeName(std::int32_t lDataTypeID, std::int32_t& Precision, std::int32_t& nScale,
                                     std::int32_t& ActualType, std::int32_t& ActualSize,
                                     std::int32_t& BindType) const {
    const Ref<NamedValues> row = GetTypeCache(lDataTypeID);
    if (PrecisionTooLarge(*row, Precision)) return {};
    ClampScale(*row, nScale);

    const std::string typeName = row->Value("FTypeName").ToString();
    std::string text;
    if (!Bound(*row, "FMaxPrecision")) {
        text = typeName;
        Precision = 0;
        nScale = 0;
    } else {
        std::string sizes = std::to_string(Precision);
        if (Bound(*row, "FMaxScale")) sizes += "," + std::to_string(nScale);
        text = Declaration(typeName, sizes);
    }

    ActualType = row->Value("FActualType").ToInt32();
    BindType = row->Value("FBindType").ToInt32();
    ActualSize = Bound(*row, "FActualSize").value_or(Precision);
    return text;
}

std::int32_t CDataSource::GetBindType(std::int32_t lDataTypeID) const {
    return GetTypeCache(lDataTypeID)->Value("FBindType").ToInt32();
}

}  // namespace dozud
