// Assigning custom items to asset categories and removing them.
//
// An assignment to a category is inherited by all of its descendants (their numbers begin with the
// category's number and "."), so assigning an item to a category removes the item's assignments
// to the descendants, and is refused when the category or an ancestor already offers the item.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Parameters.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "automation/NamedValues.h"
#include "builder/SqlNames.h"
#include "carditem/CardItemInfo.h"
#include "carditem/CardItemUpdate.h"
#include "carditem/CustomItemModel.h"
#include "carditem/MaintenanceCommands.h"
#include "data/CDataSource.h"
#include "frame/ErrorNumbers.h"
#include "frame/ErrorSource.h"
#include "services/OpLog.h"
#include "services/Texts.h"

namespace dozud {

using automation::ComError;
using automation::NamedValues;
using automation::Ref;
using automation::Variant;

namespace {

inline constexpr std::string_view kCreateLogCode = "C00207";
inline constexpr std::string_view kDeviceRemovalLogCode = "C00305";
inline constexpr std::int32_t kLogKind = 5;
// The number and sources of the refusals to remove an item that is in use.
inline constexpr std::int32_t errItemInUse = -1;
inline constexpr std::string_view kDeleteGroupItemSource = "CardItemUpdate.DeleteGroupItem";
inline constexpr std::string_view kDeleteDeviceGroupItemSource = "CardItemUpdate.DeleteDeviceGroupItem";

// A value of the caller's container as it goes into a log text; Null adds nothing.
std::string LogPiece(const NamedValues& Prop, std::string_view key) {
    const Variant value = Prop.Value(key);
    return value.IsNull() ? std::string() : value.ToString();
}

bool IsEmpty(const Ref<ado::Recordset>& rs) {
    return !rs || (rs->Eof() && rs->Bof());
}

std::string InsertStatement(const ItemTables& tables, std::int32_t groupId, std::int32_t fieldId) {
    return "Insert into " + std::string(tables.groupItem) + "(FgroupId,FFieldId) values(" +
           std::to_string(groupId) + "," + std::to_string(fieldId) + ")";
}

std::string DeleteStatement(const ItemTables& tables, std::int32_t groupId, std::int32_t fieldId) {
    return "delete from " + std::string(tables.groupItem) + " where FGroupID = " + std::to_string(groupId) +
           " and FFieldid=" + std::to_string(fieldId);
}

// The further categories of "otherid" ("9,12"); absent and empty give none. Every element must
// be a whole number, an empty one included.
std::vector<std::int32_t> OtherIds(const NamedValues& Prop) {
    const Variant value = Prop.ValueOrDefault("otherid", Variant(""));
    const std::string text = value.IsNull() ? std::string() : value.ToString();
    std::vector<std::int32_t> ids;
    if (text.empty()) return ids;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        ids.push_back(WholeNumber(Variant(text.substr(start, comma - start)), "otherid"));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ids;
}

// Whether the category or one of its ancestors already offers the item: asks the category-item
// query of a plain CardItemInfo object (its own request context, same descriptor, same thread).
// A category that does not exist offers nothing.
bool GroupHasItem(const std::string& sDsn, std::int32_t groupId, std::int32_t fieldId, ItemKind kind) {
    const auto info = std::make_shared<CardItemInfo>();
    std::int32_t field = fieldId;
    const automation::ObjectRef result =
        info->GetGroupCardItems_1(sDsn, groupId, field, kind == ItemKind::Card ? -1 : 0, Variant(""));
    const auto items = std::dynamic_pointer_cast<ado::Recordset>(result);
    if (!items) return false;
    const bool offered = items->RecordCount() > 0;
    items->Close();
    return offered;
}

// The LIKE pattern of the numbers below a category's number: the number with its wildcard and
// escape characters escaped, ".", anything.
std::string DescendantPattern(std::string_view number) {
    return LikeLiteral(number) + ".%";
}

// The characters (not bytes) of a UTF-8 text.
std::int32_t CharacterCount(std::string_view text) {
    return static_cast<std::int32_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Removes the item's assignments to every descendant of the category; only user-defined items
// (FBasic 0) lose them. The category's own assignment stays. Nothing happens for a category that
// does not exist.
//
// A descendant's number begins with the category's number and ".". LIKE finds them with the
// number's own characters escaped, but it ignores case on both backends, so the beginning is also
// compared as bytes: "A1" never takes the rows of "a1.01".
void RemoveFromSubGroups(const CDataSource& dataSource, std::int32_t groupId, std::int32_t fieldId,
                         ItemKind kind) {
    auto category = ado::Recordset::New();
    category->Open(Variant("Select Fnumber From T_FaGroup where Fid=" + std::to_string(groupId)),
                   Variant(dataSource.Connection()));
    if (category->Eof()) {
        category->Close();
        return;
    }
    const std::string number = category->Fields()->Item(Variant("FNUMBER"))->Value().ToString();
    category->Close();

    std::string statement = kind == ItemKind::Card
                                ? "delete b from t_fagroup a,t_fagroupItem b,t_facardItemdefine c"
                                : "delete b from t_fagroup a,t_faDevicegroupItem b,t_faDeviceItemdefine c";
    statement += " where a.fid=b.fgroupid and b.ffieldid=c.fid and c.fbasic=0 ";
    // The number travels as values, never as SQL.
    statement += " and a.Fnumber like ?" + std::string(kLikeEscapeClause);
    statement += " and convert(varbinary(max), substring(a.Fnumber, 1, ?)) = ?";
    statement += " and b.FFieldId=" + std::to_string(fieldId);
    const std::string prefix = number + ".";
    auto command = NewTextCommand(dataSource.Connection());
    command->SetCommandText(statement);
    AppendInput(*command, ado::adVarChar, Variant(DescendantPattern(number)));
    AppendInput(*command, ado::adInteger, Variant(CharacterCount(prefix)));
    AppendInput(*command, ado::adVarBinary,
                Variant(automation::ByteArray{0, std::vector<std::uint8_t>(prefix.begin(), prefix.end())}));
    command->Execute();
}

// The trimmed FName (the value column) of an item's definition; none when there is no definition
// or the lookup fails. The name is stored text that goes into the usage query as a column, so one
// that is not a plain name is refused (error 5 naming it), never taken for "in use".
std::optional<std::string> ValueColumn(ado::Connection& conn, std::string_view definitionTable,
                                       const NamedValues& Prop) {
    std::string column;
    try {
        const auto definition =
            conn.Execute("select fname from " + std::string(definitionTable) +
                         " where FID=" + std::to_string(WholeNumber(Prop.Value("FFieldId"), "FFieldId")));
        if (IsEmpty(definition)) return std::nullopt;
        column = definition->Fields()->Item(Variant("FNAME"))->Value().ToString();
        definition->Close();
    } catch (const ComError&) {
        return std::nullopt;
    }
    StripSpaces(column, true);
    StripSpaces(column, false);
    return PlainSqlName(column, "The value column of item " + LogPiece(Prop, "FFieldId"));
}

// Whether a row of a card value table has a value in `column` while its card lies in a category
// named `groupName`; the first two lines of the query name the value and the card table.
bool HoldsValuesInGroup(const Ref<ado::Connection>& conn, std::string_view selectLine,
                        std::string_view joinLine, const std::string& column, const std::string& groupName) {
    auto command = ado::Command::New();
    command->SetCommandType(ado::adCmdText);
    command->SetActiveConnection(Variant(conn));
    command->SetCommandText(std::string(selectLine) + "\r\n" + std::string(joinLine) + "\r\n" +
                            "join t_fagroup g on c.fgroupid=g.fid \r\n" + "where g.fname=? and not i." +
                            column + " is null");
    AppendInput(*command, ado::adVarChar, Variant(groupName));
    return !IsEmpty(command->Execute());
}

// Whether a card or balance card of a category with the name under "FGroupName" holds a value for
// the card item. A missing definition, or any failure of the check, counts as in use; a value
// column name that is not plain is refused (ValueColumn).
bool IsCardItemUsedInGroup(const Ref<ado::Connection>& conn, const NamedValues& Prop) {
    const auto column = ValueColumn(*conn, "t_facarditemdefine", Prop);
    if (!column) return true;
    try {
        const std::string groupName = Prop.Value("FGroupName").ToString();
        return HoldsValuesInGroup(conn, "select i.FAlterID from t_facarditem i ",
                                  "join t_facard c on i.falterid=c.falterid ", *column, groupName) ||
               HoldsValuesInGroup(conn, "select i.FBalID from t_fabalcarditem i ",
                                  "join t_fabalcard c on i.fbalid=c.fbalid ", *column, groupName);
    } catch (const ComError&) {
        return true;
    }
}

// Whether any maintenance bill holds a value for the item, whatever its category. A missing
// definition, or any failure of the check, counts as in use; a value column name that is not
// plain is refused (ValueColumn).
bool IsDeviceItemUsed(const Ref<ado::Connection>& conn, const NamedValues& Prop) {
    const auto column = ValueColumn(*conn, "t_faDeviceitemdefine", Prop);
    if (!column) return true;
    try {
        return !IsEmpty(
            conn->Execute("select i.FID from t_faDeviceitem i \r\n"
                          "join t_FADeviceBill c on i.fid=c.falterid \r\n"
                          "where  not i." +
                          *column + " is null"));
    } catch (const ComError&) {
        return true;
    }
}

// The largest Fid of an assignment table.
std::int32_t LargestAssignment(const CDataSource& dataSource, const ItemTables& tables) {
    auto rs = ado::Recordset::New();
    rs->Open(Variant("select Max(Fid) from " + std::string(tables.groupItem)),
             Variant(dataSource.Connection()), ado::adOpenForwardOnly, ado::adLockReadOnly);
    const std::int32_t largest = rs->Fields()->Item(Variant(std::int32_t{0}))->Value().ToInt32();
    rs->Close();
    return largest;
}

// Assigns the item under "FFieldId" to the category under "FGroupID": refused when the category
// or an ancestor offers the item already; the category's descendants lose the item. A card item
// is also assigned to the further categories of "otherid", without the offered-already test (their
// descendants lose it first, then one batch inserts them all). Answers the largest Fid of the
// assignment table.
std::int32_t Assign(const CDataSource& ds, const std::string& sDsn, const std::string& language,
                    const NamedValues& values, ItemKind kind) {
    const ItemTables& tables = kind == ItemKind::Card ? kCardTables : kDeviceTables;
    const std::int32_t fieldId = WholeNumber(values.Value("FFieldId"), "FFieldId");
    if (fieldId == 0) RaiseBusinessError(LocalText("字段错误，FFieldId=0", language));
    const std::int32_t groupId = WholeNumber(values.Value("FGroupID"), "FGroupID");
    if (GroupHasItem(sDsn, groupId, fieldId, kind))
        RaiseBusinessError(LocalText("卡片类别已经包含了此自定义项目！", language));

    auto command = NewTextCommand(ds.Connection());
    command->SetCommandText(InsertStatement(tables, groupId, fieldId));
    command->Execute();
    RemoveFromSubGroups(ds, groupId, fieldId, kind);

    if (kind == ItemKind::Card) {
        std::string batch;
        for (const std::int32_t otherId : OtherIds(values)) {
            batch += "\r\n" + InsertStatement(tables, otherId, fieldId);
            RemoveFromSubGroups(ds, otherId, fieldId, kind);
        }
        if (!batch.empty()) {
            command->SetActiveConnection(Variant(ds.Connection()));
            command->SetCommandText(batch);
            command->Execute();
        }
    }
    return LargestAssignment(ds, tables);
}

}  // namespace

std::int32_t CardItemUpdate::CreateGroupItem(const std::string& sDsn, const NamedValuesRef& Prop) {
    Begin(frames::CreateGroupItem, sDsn);
    const CDataSource& ds = *context_.DataSource();
    const std::string language = context_.Parser()->LanguageID();
    const NamedValues& values = GivenObject(Prop, "Prop");
    const std::int32_t result = Assign(ds, sDsn, language, values, ItemKind::Card);
    WriteOpLog(ds, kCreateLogCode, kLogKind,
               LocalText("固定资产类别", language) + " " + LogPiece(values, "FGroupName") + " " +
                   LocalText("新增了自定义项目", language) + " " + LogPiece(values, "FShowName") + "''");
    frame::End(frames::CreateGroupItem);
    return result;
}

std::int32_t CardItemUpdate::CreateDeviceGroupItem(const std::string& sDsn, const NamedValuesRef& Prop) {
    Begin(frames::CreateDeviceGroupItem, sDsn);
    const CDataSource& ds = *context_.DataSource();
    const std::string language = context_.Parser()->LanguageID();
    const NamedValues& values = GivenObject(Prop, "Prop");
    const std::int32_t result = Assign(ds, sDsn, language, values, ItemKind::Device);
    WriteOpLog(ds, kCreateLogCode, kLogKind,
               LocalText("设备检修的固定资产类别''", language) + LogPiece(values, "FGroupName") +
                   LocalText("''新增了自定义项目''", language) + LogPiece(values, "FShowName") + "''");
    frame::End(frames::CreateDeviceGroupItem);
    return result;
}

void CardItemUpdate::DeleteGroupItem(const std::string& sDsn, const NamedValuesRef& Prop) {
    Begin(frames::DeleteGroupItem, sDsn);
    const CDataSource& ds = *context_.DataSource();
    const std::string language = context_.Parser()->LanguageID();
    const NamedValues& values = GivenObject(Prop, "Prop");

    if (IsCardItemUsedInGroup(ds.Connection(), values))
        throw ComError(errItemInUse, std::string(kDeleteGroupItemSource),
                       LocalText("本类别下该项目已经使用，不能删除！", language));

    const std::int32_t fieldId = WholeNumber(values.Value("FFieldId"), "FFieldId");
    auto command = NewTextCommand(ds.Connection());
    command->SetCommandText(
        DeleteStatement(kCardTables, WholeNumber(values.Value("FGroupID"), "FGroupID"), fieldId));
    command->Execute();

    // The further categories lose the item without the usage check.
    std::string batch;
    for (const std::int32_t otherId : OtherIds(values))
        batch += "\r\n" + DeleteStatement(kCardTables, otherId, fieldId);
    if (!batch.empty()) {
        command->SetCommandText(batch);
        command->Execute();
    }

    WriteOpLog(ds, kCreateLogCode, kLogKind,
               LocalText("删除了固定资产类别", language) + " " + LogPiece(values, "FGroupName") + " " +
                   LocalText("的自定义项目", language) + " " + LogPiece(values, "FShowName") + "''");
    frame::End(frames::DeleteGroupItem);
}

void CardItemUpdate::DeleteDeviceGroupItem(const std::string& sDsn, const NamedValuesRef& Prop) {
    Begin(frames::DeleteDeviceGroupItem, sDsn);
    const CDataSource& ds = *context_.DataSource();
    const std::string language = context_.Parser()->LanguageID();
    const NamedValues& values = GivenObject(Prop, "Prop");

    if (IsDeviceItemUsed(ds.Connection(), values))
        throw ComError(errItemInUse, std::string(kDeleteDeviceGroupItemSource),
                       LocalText("该项目已经使用，不能删除！", language));

    auto command = NewTextCommand(ds.Connection());
    command->SetCommandText(DeleteStatement(kDeviceTables, WholeNumber(values.Value("FGroupID"), "FGroupID"),
                                            WholeNumber(values.Value("FFieldId"), "FFieldId")));
    command->Execute();

    WriteOpLog(ds, kDeviceRemovalLogCode, kLogKind,
               LocalText("删除了设备检修中固定资产类别''", language) + LogPiece(values, "FGroupName") +
                   LocalText("''的自定义项目''", language) + LogPiece(values, "FShowName") + "''");
    frame::End(frames::DeleteDeviceGroupItem);
}

}  // namespace dozud
