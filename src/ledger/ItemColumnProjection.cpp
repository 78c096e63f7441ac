/*
 * Builds the select-list entries and outer joins that turn custom-item value columns into readable
 * report columns, from definition rows read on a connection of the data source. Both routines
 * check the alias with NamePrefix and each FName with PlainName. They append text per row into
 * local strings and move them into the caller's outputs only after the loop ends. GetItemFieldSql
 * gives each item one of four shapes: class link, picture, numeric balance-card column or plain
 * value.
 */
#include "ledger/ItemColumnProjection.h"

#include <cstdint>

#include "ado/Connection.h"
#include "ado/DataTypeEnum.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "automation/Variant.h"
#include "carditem/CustomItemModel.h"
#include "data/CDataSource.h"
#include "ledger/FragmentText.h"

namespace dozud {

using automation::Ref;
using automation::Variant;

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The alias with which the probe of balance-card column types runs.
constexpr std::string_view kBalanceCardAlias = "I.";

Ref<ado::Recordset> OpenRows(const Ref<ado::Connection>& connection, const std::string& statement) {
    auto rs = ado::Recordset::New();
    rs->Open(Variant(statement), Variant(connection));
    return rs;
}

Variant FieldValue(ado::Recordset& rs, std::string_view name) {
    return rs.Fields()->Item(Variant(name))->Value();
}

// A whole-number column of a definition row; Null or empty text count as 0.
std::int32_t NumberOrZero(const Variant& value) {
    // A Null or blank FITEMCLASSID or FTYPE counts as 0 (no class, plain type); any other value
    // goes through ToInt32, so text "7" gives 7.
    if (value.IsNull() || value.IsEmpty() || (value.IsString() && value.ToString().empty())) return 0;
    return value.ToInt32();
}

// The item's FName, the name of its value column; only a plain name goes into a fragment.
std::string ValueColumn(ado::Recordset& definitions) {
    return PlainName(FieldValue(definitions, "FNAME").ToString(), "The value column of a custom item");
}

// Whether the balance-card value column `column` holds exact numbers with a scale.
bool IsDecimalColumn(const Ref<ado::Connection>& connection, const std::string& column) {
    // The condition 1=2 returns no rows, so only the column's type is read; `column` has already
    // passed PlainName in ValueColumn.
    auto probe = OpenRows(connection, "select " + column + " from t_FABalCardItem where 1=2 ");
    const ado::DataTypeEnum type = probe->Fields()->Item(Variant(0))->Type();
    probe->Close();
    return type == ado::adNumeric || type == ado::adDecimal;
}

}  // namespace

void GetItemFieldSql(const CDataSource& ds, std::string& strFields, std::string& strJoins,
                     const std::string& strAlias, std::string* strKeyFields, bool bCard, bool bWithImage) {
    strFields.clear();
    strJoins.clear();
    std::string keyFields;
    // The alias is checked before any query runs; an empty alias passes and leaves the value
    // columns unqualified.
    const std::string& alias = NamePrefix(strAlias, "The value table's alias");
    const auto connection = ds.Connection();
    auto definitions =
        OpenRows(connection, bCard ? "select * from t_facarditemdefine where  fbasic=0 order by fname"
                                   : "select * from t_faDeviceitemdefine where fbasic=0 order by fname");
    if (definitions->Eof()) {
        definitions->Close();
        return;
    }
    // The fragments are built aside so that a refused name leaves the caller's texts empty.
    std::string fields;
    std::string joins;
    for (definitions->MoveFirst(); !definitions->Eof(); definitions->MoveNext()) {
        const std::string n = ValueColumn(*definitions);
        const std::int32_t itemClass = NumberOrZero(FieldValue(*definitions, "FITEMCLASSID"));
        if (itemClass > 0) {
            // Example for FName FDept with class 2 and alias "I.":
            // FDept_ID=isnull(I.FDept,''),FDept_FName=isnull(FDept.FName,''),FDept_FNumber=isnull(FDept.FNumber,''),
            // plus the join Left Join t_Item FDept on I.FDept=FDept.FItemID and
            // FDept.FItemClassID=2. The item's name doubles as the joined table's alias.
            fields += n + "_ID=isnull(" + alias + n + ",'')," + n + "_FName=isnull(" + n + ".FName,'')," + n +
                      "_FNumber=isnull(" + n + ".FNumber,''),";
            fields += kLineBreak;
            joins += " Left Join t_Item " + n + " on " + alias + n + "=" + n + ".FItemID and " + n +
                     ".FItemClassID=" + std::to_string(itemClass);
            joins += kLineBreak;
            keyFields += n + "_ID," + n + "_FNumber,";
        } else if (bCard && NumberOrZero(FieldValue(*definitions, "FTYPE")) == kTypePicture) {
            fields += n + "_ID=" + n + ".FImageID," + n + ".FImageName " + n + "_FName," + n +
                      "_FNumber=" + n + ".FImageName,";
            if (bWithImage) fields += n + "_FData=" + n + ".FImage,";
            joins += " Left Join t_FaImage " + n + " on " + alias + n + "=" + n + ".FImageID ";
            joins += kLineBreak;
            keyFields += n + "_ID," + n + "_FNumber,";
        } else if (alias == kBalanceCardAlias && IsDecimalColumn(connection, n)) {
            fields += n + "_FName=convert(numeric(18,2)," + alias + n + "),";
            fields += kLineBreak;
        } else {
            fields += n + "_FName=" + alias + n + ",";
            fields += kLineBreak;
        }
    }
    definitions->Close();
    strFields = std::move(fields);
    strJoins = std::move(joins);
    // `strKeyFields` is optional. A linked item FDept and a picture item FPic give
    // "FDept_ID,FDept_FNumber,FPic_ID,FPic_FNumber,", trailing comma included.
    if (strKeyFields) *strKeyFields = std::move(keyFields);
}

void GetItemLevelSql(const CDataSource& ds, std::string& strFields, std::string& strJoins,
                     const std::string& strAlias) {
    strFields.clear();
    strJoins.clear();
    // Here the query itself keeps only class-linked card items, so each row yields exactly one
    // level entry and one join.
    const std::string& alias = NamePrefix(strAlias, "The derived table's alias");
    auto definitions =
        OpenRows(ds.Connection(),
                 "select * from t_facarditemdefine where fbasic=0 and FItemClassID >0 order by fname");
    std::string fields;
    std::string joins;
    for (; !definitions->Eof(); definitions->MoveNext()) {
        const std::string n = ValueColumn(*definitions);
        fields += n + "_FNameLvl=isnull(max(" + n + ".FLevel),1),";
        fields += kLineBreak;
        // The join reads the derived table's N_ID column. For alias "D.": Left Join t_Item FDept
        // on D.FDept_ID=FDept.FItemID.
        joins += " Left Join t_Item " + n + " on " + alias + n + "_ID=" + n + ".FItemID";
        joins += kLineBreak;
    }
    definitions->Close();
    strFields = std::move(fields);
    strJoins = std::move(joins);
}

}  // namespace dozud
