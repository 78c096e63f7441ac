// Changing custom items: the definition row, the value columns' types and the formula row.
#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/DataTypeEnum.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "carditem/CardItemUpdate.h"
#include "carditem/CustomItemModel.h"
#include "carditem/ItemDefinitions.h"
#include "carditem/MaintenanceCommands.h"
#include "data/CDataSource.h"
#include "services/OpLog.h"
#include "services/Texts.h"

namespace dozud {

using automation::NamedValues;
using automation::Ref;
using automation::Variant;

namespace {

// The statements and texts in which the two kinds of item differ.
struct UpdateTexts {
    const char* usageQuery;         // followed by the item's FID and " Is Null) "
    const char* saveRequiredEntry;  // followed by the item's FID
    const char* inUseMessage;
    const char* definitionQuery;  // followed by the item's FID
    const char* logText;
};

constexpr UpdateTexts kCardTexts{
    "select count(*) From t_FACardItem where (not F",
    "Update T_FacardItemDefine set FFull=? Where  FId = ",
    "当前的项目在卡片自定义项目表中被使用,只有必录项的选项信息可以保存！",
    "select * from T_FACardItemDefine where FId = ",
    "修改卡片自定义项目:",
};
constexpr UpdateTexts kDeviceTexts{
    "select count(*) From t_FADeviceItem where (not F",
    "Update T_FaDeviceItemDefine set FFull=? Where  FId = ",
    "当前的项目在卡片自定义项目表中被使用,只有必录项的信息可以保存！",
    "select * from  T_FADeviceItemDefine  where FId = ",
    "修改单据自定义项目:",
};

// The columns whose values, taken together, no two definitions of a kind may share.
Variant DefinitionKeyFields() {
    automation::VariantArray keys;
    for (const char* name : {"FShowName", "FType", "FSize", "FScale", "FBasic", "FGather", "FMulti"})
        keys.items.emplace_back(name);
    return Variant(std::move(keys));
}

// The first column of the first row of a query on `conn`, read forward-only.
std::int32_t CountOf(const Ref<ado::Connection>& conn, const std::string& query) {
    auto rs = ado::Recordset::New();
    rs->Open(Variant(query), Variant(conn), ado::adOpenForwardOnly);
    const std::int32_t count = rs->Fields()->Item(Variant(std::int32_t{0}))->Value().ToInt32();
    rs->Close();
    return count;
}

// The business work of Update (card) and DeviceUpdate. While a card or bill holds a value for the
// item, only its required-entry option is saved: that change is committed and the caller is told
// so with a business error. Otherwise the value column(s) take the new type, the definition row
// the new values and, for a card item, the formula row the new name and type name.
void UpdateItem(const RequestContext& context, std::int32_t itemID, const NamedValues& prop, bool card) {
    const UpdateTexts& texts = card ? kCardTexts : kDeviceTexts;
    CDataSource& ds = *context.DataSource();
    const std::string language = context.Parser()->LanguageID();
    const std::string id = std::to_string(itemID);
    const Ref<ado::Connection> conn = ds.Connection();

    if (itemID == 0) RaiseBusinessError(LocalText("ID=0，ID错误！", language));

    if (CountOf(conn, texts.usageQuery + id + " Is Null) ") > 0) {
        // The option is saved on its own, so it is checked here as the builder would check it:
        // a missing or non-numeric value is refused before anything is written.
        const Variant full = CheckedOption("FFull", prop.Value("FFull"), /*required=*/true);
        const auto save = NewTextCommand(conn);
        save->SetCommandText(texts.saveRequiredEntry + id);
        AppendInput(*save, ado::adInteger, full);
        save->Execute();
        frame::CastVote(Vote::SetComplete);
        RaiseBusinessError(LocalText(texts.inUseMessage, language));
    }

    auto definition = ado::Recordset::New();
    definition->Open(Variant(texts.definitionQuery + id), Variant(conn));
    if (definition->Eof())
        RaiseBusinessError(LocalText("没有找到ID=", language) + id + LocalText("的自定义项目!", language));
    const std::string storedName = definition->Fields()->Item(Variant("FSHOWNAME"))->Value().ToString();

    const std::string newName = prop.Value("FShowName").ToString();
    if (storedName != newName) {
        if (ShowNameExists(ds, newName, card))
            RaiseBusinessError(LocalText("显示名称'", language) + newName +
                               LocalText("'已经存在！", language));
        if (newName.empty()) RaiseBusinessError(LocalText("显示名称不能为空！", language));
    }

    const std::string column = ValueColumnName(itemID) + DefinedColumnType(prop);
    const auto statements = NewTextCommand(conn);
    statements->SetCommandText(card ? "Alter table T_FacardItem Alter column " + column + "\r\n" +
                                          "Alter Table T_FaBalcardItem Alter Column " + column
                                    : "Alter table T_FaDeviceItem Alter column " + column);
    statements->Execute();

    const Ref<NamedValues> values = prop.Clone();
    if (card) {
        values->SetValue("FShowName_Cht", values->Value("FShowName"));
        values->SetValue("FShowName_En", values->Value("FShowName"));
    }
    CreateDefineBuilder(context.DataSource(), values, card)
        ->ExecUpdateObject("FID", itemID, DefinitionKeyFields());

    if (card) {
        // The formula row is found by the name it had. Its type name is the stored one whatever
        // the caller's language, as creation writes it: the formulas read it.
        statements->SetCommandText("Update " + std::string(kFormulaItemTable) + " set Fname=?,FDatatype=" +
                                   std::string(FormulaTypeName(DefinedType(*values))) +
                                   " Where Fname=? And Ftype=" + std::to_string(kFormulaRowType));
        AppendInput(*statements, ado::adVarChar, Variant(newName));
        AppendInput(*statements, ado::adVarChar, Variant(storedName));
        statements->Execute();
    }
    definition->Close();

    WriteOpLog(ds, "C00207", 5, LocalText(texts.logText, language) + newName);
}

}  // namespace

void CardItemUpdate::Update(const std::string& sDsn, std::int32_t itemID, const NamedValuesRef& Prop) {
    Begin(frames::Update, sDsn);
    UpdateItem(context_, itemID, GivenObject(Prop, "Prop"), /*card=*/true);
    frame::End(frames::Update);
}

void CardItemUpdate::DeviceUpdate(const std::string& sDsn, std::int32_t itemID, const NamedValuesRef& Prop) {
    Begin(frames::DeviceUpdate, sDsn);
    UpdateItem(context_, itemID, GivenObject(Prop, "Prop"), /*card=*/false);
    frame::End(frames::DeviceUpdate);
}

}  // namespace dozud
