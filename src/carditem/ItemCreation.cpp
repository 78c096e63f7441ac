// Creating custom items: the definition row, the value columns and the formula row.
#include <vector>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/DataTypeEnum.h"
#include "carditem/CardItemUpdate.h"
#include "carditem/CustomItemModel.h"
#include "carditem/ItemDefinitions.h"
#include "carditem/MaintenanceCommands.h"
#include "data/CDataSource.h"
#include "services/OpLog.h"
#include "services/Texts.h"

namespace dozud {

using automation::Args;
using automation::ComError;
using automation::InvokeKind;
using automation::NamedValues;
using automation::Ref;
using automation::Variant;

namespace {

// Prop is any automation object: it is read through its default member and copied through a
// Clone called by name, which must answer a NamedValues.
Ref<NamedValues> CloneOf(automation::Object& prop) {
    auto clone = prop.Call("Clone", {}).As<NamedValues>();
    if (!clone)
        throw ComError(automation::DISP_E_TYPEMISMATCH, CurrentErrorSource(),
                       "Type mismatch: Prop.Clone must answer a NamedValues container");
    return clone;
}

// The business work of Create (card) and DeviceCreate: checks the display name, inserts the
// definition, adds the value column(s) and, for a card item, the formula row. Answers the new FID.
std::int32_t CreateItem(const RequestContext& context, automation::Object& prop, bool card) {
    CDataSource& ds = *context.DataSource();
    const std::string language = context.Parser()->LanguageID();

    Args nameArg{Variant("FShowName")};
    const std::string name = prop.Invoke("", InvokeKind::PropertyGet, nameArg).ToString();
    if (name.empty()) RaiseBusinessError(LocalText("显示名称不能为空！", language));
    if (ShowNameExists(ds, name, card))
        RaiseBusinessError(LocalText("名称为'", language) + name +
                           LocalText("'的自定义项目已经存在！", language));

    // A card item's display name stands for every language until it is translated.
    const Ref<NamedValues> values = CloneOf(prop);
    if (card) {
        values->SetValue("FShowName_Cht", values->Value("FShowName"));
        values->SetValue("FShowName_En", values->Value("FShowName"));
    }

    std::int32_t id = 0;
    {
        const auto builder = CreateDefineBuilder(context.DataSource(), values, card);
        id = builder->ExecInsertObject("FID", Variant("FShowName"), 1, 1);
    }

    const std::string column = ValueColumnName(id) + DefinedColumnType(*values);
    const auto command = NewTextCommand(ds.Connection());
    const std::vector<std::string_view> valueTables =
        card ? std::vector<std::string_view>{kCardValueTable, kBalanceCardValueTable}
             : std::vector<std::string_view>{kDeviceValueTable};
    for (std::string_view table : valueTables) {
        command->SetCommandText("Alter Table " + std::string(table) + " Add " + column);
        command->Execute();
    }

    if (card) {
        command->SetCommandText("Insert into " + std::string(kFormulaItemTable) + " Values(?,''," +
                                std::string(FormulaTypeName(DefinedType(*values))) + "," +
                                std::to_string(kFormulaRowType) + ",?,?)");
        for (int i = 0; i < 3; ++i) AppendInput(*command, ado::adVarChar, Variant(name));
        command->Execute();
    }

    // Items of either kind are logged with the card text.
    WriteOpLog(ds, "C00207", 5, LocalText("新建卡片自定义项目:", language) + name);
    return id;
}

}  // namespace

std::int32_t CardItemUpdate::Create(const std::string& sDsn, const ObjectRef& Prop) {
    Begin(frames::Create, sDsn);
    const std::int32_t id = CreateItem(context_, GivenObject(Prop, "Prop"), /*card=*/true);
    frame::End(frames::Create);
    return id;
}

std::int32_t CardItemUpdate::DeviceCreate(const std::string& sDsn, const ObjectRef& Prop) {
    Begin(frames::DeviceCreate, sDsn);
    const std::int32_t id = CreateItem(context_, GivenObject(Prop, "Prop"), /*card=*/false);
    frame::End(frames::DeviceCreate);
    return id;
}

}  // namespace dozud
