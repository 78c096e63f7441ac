// Deleting custom items with their value columns.
//
// An item is deleted only while nothing uses it: its value column(s) are dropped first, then its
// definition row and, for a card item, its depreciation-formula row. Everything runs in the call's
// transaction, so a refusal after the drops (no definition) takes the drops back with it.
#include <string>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "carditem/CardItemUpdate.h"
#include "carditem/MaintenanceCommands.h"
#include "carditem/CustomItemModel.h"
#include "data/CDataSource.h"
#include "frame/ErrorNumbers.h"
#include "frame/ErrorSource.h"
#include "services/OpLog.h"
#include "services/Texts.h"

namespace dozud {

using automation::ComError;
using automation::Ref;
using automation::Variant;

namespace {

inline constexpr std::string_view kLogCode = "C00207";
inline constexpr std::int32_t kLogKind = 5;

// Whether the first column of a count's result is above zero.
bool Counted(const Ref<ado::Recordset>& rs) {
    const bool any = rs->Fields()->Item(Variant(std::int32_t{0}))->Value().ToInt64() > 0;
    rs->Close();
    return any;
}

bool Counted(ado::Command& command, std::string statement) {
    command.SetCommandText(std::move(statement));
    return Counted(command.Execute());
}

// Opens a forward-only recordset on a new connection.
Ref<ado::Recordset> OpenForwardOnly(const CDataSource& dataSource, const std::string& statement) {
    auto rs = ado::Recordset::New();
    rs->Open(Variant(statement), Variant(dataSource.Connection()), ado::adOpenForwardOnly);
    return rs;
}

// The display name of the item's definition; error 5 "ID=<id>… not found" when it has none.
std::string ShowNameOf(const CDataSource& dataSource, std::string_view definitionTable, std::int32_t itemID,
                       const std::string& language) {
    const std::string id = std::to_string(itemID);
    auto rs = OpenForwardOnly(dataSource,
                              "Select Fshowname from " + std::string(definitionTable) + " where Fid=" + id);
    if (rs->Eof()) RaiseBusinessError("ID=" + id + LocalText("的自定义项目没有找到！", language));
    std::string showName = rs->Fields()->Item(Variant("FSHOWNAME"))->Value().ToString();
    rs->Close();
    return showName;
}

// Refuses a card item that a category, a card or a balance card uses, in that order.
void CheckCardItemUnused(const CDataSource& dataSource, std::int32_t itemID, const std::string& language) {
    const std::string id = std::to_string(itemID);
    auto command = NewTextCommand(dataSource.Connection());
    if (Counted(*command, "select count(*) from t_fagroupItem where FFieldId=" + id))
        RaiseBusinessError(LocalText("当前的自定义项目在类别项目对照表中被使用！", language));
    if (Counted(*command, "select count(*) From T_FacardItem where not F" + id + " Is Null"))
        RaiseBusinessError(LocalText("当前的项目在自定义卡片项目表中被使用！", language));
    if (Counted(*command, "Select count(*) From T_FaBalcardItem where not F" + id + " is Null"))
        RaiseBusinessError(LocalText("当前的项目在自定义卡片项目状况表中被使用！", language));
}

}  // namespace

void CardItemUpdate::DeleteCardItem(const std::string& sDsn, std::int32_t itemID) {
    Begin(frames::DeleteCardItem, sDsn);
    const CDataSource& ds = *context_.DataSource();
    const std::string language = context_.Parser()->LanguageID();
    const std::string column = ValueColumnName(itemID);

    CheckCardItemUnused(ds, itemID, language);

    auto command = NewTextCommand(ds.Connection());
    command->SetCommandText("Alter Table " + std::string(kCardValueTable) + " Drop Column " + column);
    command->Execute();
    command->SetCommandText("Alter Table " + std::string(kBalanceCardValueTable) + " Drop Column " + column);
    command->Execute();

    const std::string showName = ShowNameOf(ds, kCardTables.definition, itemID, language);
    command->SetCommandText("delete from " + std::string(kCardTables.definition) +
                            " where FID = " + std::to_string(itemID));
    command->Execute();
    // The display name is caller text: it reaches the statement as a value.
    command->SetCommandText("Delete t_Fadeprformulaitems where Fname=? And Ftype=" +
                            std::to_string(kFormulaRowType));
    AppendInput(*command, ado::adVarChar, Variant(showName));
    command->Execute();

    WriteOpLog(ds, kLogCode, kLogKind, LocalText("删除卡片自定义项目:", language) + showName);
    frame::End(frames::DeleteCardItem);
}

void CardItemUpdate::DeleteDeviceItem(const std::string& sDsn, const Variant& itemID) {
    Begin(frames::DeleteDeviceItem, sDsn);
    const CDataSource& ds = *context_.DataSource();
    const std::string language = context_.Parser()->LanguageID();
    // The caller's value goes into the statements as the number it stands for, nothing else.
    const std::int32_t id = WholeNumber(itemID, "itemID");
    const std::string column = ValueColumnName(id);

    if (Counted(
            OpenForwardOnly(ds, "select count(*) From t_FADeviceItem where (not " + column + " Is Null) ")))
        RaiseBusinessError(LocalText("当前的项目在单据自定义项目表中被使用！", language));

    auto command = NewTextCommand(ds.Connection());
    command->SetCommandText("Alter Table t_FADeviceItem Drop Column " + column);
    command->Execute();

    const std::string showName = ShowNameOf(ds, "t_FADeviceItemDefine", id, language);
    command->SetCommandText("delete from t_FADeviceItemDefine where FID = " + std::to_string(id));
    command->Execute();

    WriteOpLog(ds, kLogCode, kLogKind, LocalText("删除单据自定义项目:", language) + showName);
    frame::End(frames::DeleteDeviceItem);
}

}  // namespace dozud
