/*
 * Read-only lookups of the card item definitions, device item definitions, card categories, item
 * classes and stored images. Each public method opens a read-only frame for the DSN, builds a
 * SELECT on the data source's connection and returns either a list of row dictionaries, one row's
 * dictionary, or an open recordset. Sort and filter texts from the caller pass IsSafeSort or
 * IsSafeCondition before they join a statement; category numbers are quoted with EscapeQuotes and
 * numbers are written as digits. Dispatch maps the automation calls onto these methods, fills in
 * defaults and writes by-reference arguments back.
 */
#include "carditem/CardItemInfo.h"

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Parameters.h"
#include "ado/Recordset.h"
#include "ado/tsql/LimitError.h"
#include "automation/NamedValues.h"
#include "automation/ValueList.h"
#include "carditem/CustomItemModel.h"
#include "carditem/QueryGuards.h"
#include "data/CDataSource.h"
#include "frame/ErrorNumbers.h"
#include "frame/ErrorSource.h"
#include "ledger/TextNumberDate.h"
#include "services/RecordConversion.h"
#include "services/Texts.h"

namespace dozud {

using automation::Args;
using automation::ByteArray;
using automation::ParamInfo;
using automation::Variant;

namespace {

using automation::ComError;
using automation::NamedValues;
using automation::Ref;
using automation::ValueList;

void Begin(const MethodFrame& method, RequestContext& context, const std::string& sDsn) {
    // Opens the method frame with the component's prefix, always read-only.
    frame::Begin(method, kCardItemInfoPrefix, context, sDsn, /*readOnly=*/true);
}

std::string Language(const RequestContext& context) {
    // The caller's language, which picks both the LocalText messages and the LangField column
    // variants.
    return context.Parser()->LanguageID();
}

// The business error of the read methods: number 5, the current error source, the message in the
// caller's language.
[[noreturn]] void BusinessError(std::string description) {
    throw ComError(errBusinessRule, CurrentErrorSource(), std::move(description));
}

// A caller's text that a guard must pass before it goes into a statement: error 5 with `refusal`
// and the text when the guard refuses it, or with `refusal` and the limit it passes (never the
// whole text) when it is too long, too large or nested too deep.
template <class Guard>
void RequireSafeText(const std::string& text, const std::string& refusal, Guard isSafe) {
    // A LimitError from the guard carries the limit that was exceeded, and that goes into the
    // message instead of the text; a plain refusal quotes the text itself.
    bool safe = false;
    try {
        safe = isSafe(text);
    } catch (const tsql::LimitError& e) {
        BusinessError(refusal + e.Description());
    }
    if (!safe) BusinessError(refusal + text);
}

// The names of a table's columns, as the database reports them.
std::vector<std::string> ColumnsOf(CDataSource& dataSource, std::string_view table) {
    auto rs = ado::Recordset::New();
    // The condition 1=2 returns no rows, so only the column metadata is read. Callers pass fixed
    // table names only.
    rs->Open(Variant("select * from " + std::string(table) + " where 1=2"), Variant(dataSource.Connection()));
    std::vector<std::string> names;
    const auto& fields = rs->Fields();
    for (std::int32_t i = 0; i < fields->Count(); ++i) names.push_back(fields->Item(Variant(i))->Name());
    rs->Close();
    return names;
}

// The ORDER BY list of a list statement: FID when the caller gives none, else the caller's sort
// order once it is known to name only columns of the queried tables (or the select list's
// aliases).
std::string SortOrder(const std::string& sort, CDataSource& dataSource,
                      const std::vector<std::string>& tables, std::vector<std::string> columns,
                      const std::vector<std::string>& aliases, const std::string& language) {
    // An empty sort falls back to FID without reading any columns; otherwise each listed table
    // costs one metadata query before the guard runs.
    if (sort.empty()) return "FID";
    for (const auto& table : tables) {
        auto more = ColumnsOf(dataSource, table);
        columns.insert(columns.end(), more.begin(), more.end());
    }
    RequireSafeText(sort, LocalText("无效的排序：", language),
                    [&](const std::string& text) { return IsSafeSort(text, aliases, columns); });
    // The sort goes into the statement exactly as the caller wrote it once the guard accepts it.
    return sort;
}

// Opens a read-only list statement on a new connection and turns its rows into row dictionaries.
Ref<ValueList> ReadList(CDataSource& dataSource, const std::string& statement, std::int32_t cursorLocation) {
    auto rs = ado::Recordset::New();
    // The cursor location is the caller's choice; the lock is read-only because the rows are only
    // copied.
    rs->SetCursorLocation(static_cast<ado::CursorLocationEnum>(cursorLocation));
    rs->SetLockType(ado::adLockReadOnly);
    rs->Open(Variant(statement), Variant(dataSource.Connection()));
    // The rows are copied into the list before the recordset closes, so the list outlives it.
    auto list = RecordsToList(*rs);
    rs->Close();
    return list;
}

// A category's number with its ancestors' numbers: 01.02.003, 01.02, 01.
Ref<NamedValues> NumberChain(std::string number) {
    auto chain = NamedValues::New();
    // Keys are positions from 1: "01.02.003" fills 1 = "01.02.003", 2 = "01.02", 3 = "01"; a
    // number with no dot gives a single entry.
    for (std::int32_t position = 1;; ++position) {
        chain->SetValue(std::to_string(position), Variant(number));
        const auto dot = number.rfind('.');
        if (dot == std::string::npos) break;
        number.resize(dot);
    }
    return chain;
}

}  // namespace

automation::ObjectRef CardItemInfo::GetList(const std::string& sDsn, std::int32_t GroupID,
                                            std::int32_t Options, const std::string& Sort,
                                            std::int32_t CursorLocation) {
    Begin(frames::GetList, context_, sDsn);
    CDataSource& ds = *context_.DataSource();
    const std::string language = Language(context_);
    std::string statement = "SELECT ";
    // Options 0 and 1 give the short column list; any other value gives the full one.
    statement += (Options == 0 || Options == 1)
                     ? "FId, FName,FFull,"
                     : " FID,FName,FType,FSize,FScale,FBasic,FGather,FMulti,FFull,FItemClassID,";
    statement += LangField("FShowName", language);
    statement += " as FShowName ";
    // Only system items (Fbasic=1) and never the row with id 0 are listed.
    statement += " FROM T_FaCardItemDefine WHERE FId <> 0 and Fbasic=1 ";
    statement += " ORDER BY ";
    statement += SortOrder(Sort, ds, {std::string(kCardTables.definition)}, {}, {}, language);
    auto result = NamedValues::New();
    // "System" holds the basic items; "Define" holds the category's user-defined card items, which
    // are read from the card tables (bCardGroup -1).
    result->SetValue("System", Variant(ReadList(ds, statement, CursorLocation)));
    result->SetValue("Define", Variant(DefineList(sDsn, GroupID, -1)));
    return result;
}

// Options, sort and cursor location are accepted but not used; only the category's device items
// are returned, under "Define".
automation::ObjectRef CardItemInfo::GetDeviceList(const std::string& sDsn, std::int32_t GroupID, std::int32_t,
                                                  const std::string&, std::int32_t) {
    Begin(frames::GetDeviceList, context_, sDsn);
    auto result = NamedValues::New();
    result->SetValue("Define", Variant(DefineList(sDsn, GroupID, 0)));
    return result;
}

Ref<ValueList> CardItemInfo::DefineList(const std::string& sDsn, std::int32_t GroupID,
                                        std::int32_t bCardGroup) {
    // Field id 0 and an empty filter ask for every user-defined item of the category; this call
    // opens its own method frame.
    std::int32_t fieldId = 0;
    automation::ObjectRef items = GetGroupCardItems_1(sDsn, GroupID, fieldId, bCardGroup, Variant(""));
    // A category that does not exist offers nothing: an empty list, not a failure.
    if (!items) return ValueList::New();
    // The recordset that GetGroupCardItems_1 opened is converted and closed here, so no cursor
    // stays open.
    auto rs = std::dynamic_pointer_cast<ado::Recordset>(items);
    auto list = RecordsToList(*rs);
    rs->Close();
    return list;
}

// Basic is taken by reference but only read; it selects system (1) or user-defined (0) items and
// goes into the text as a number.
automation::ObjectRef CardItemInfo::GetDefineItemList(const std::string& sDsn, std::int32_t& Basic,
                                                      std::int32_t Options, const std::string& Sort,
                                                      std::int32_t CursorLocation) {
    Begin(frames::GetDefineItemList, context_, sDsn);
    CDataSource& ds = *context_.DataSource();
    const std::string language = Language(context_);
    std::string statement = "SELECT ";
    statement +=
        (Options == 0 || Options == 1)
            ? "c.FId, c.FName,c.FFull,"
            : " c.FID,c.FName,c.FType,c.FSize,c.FScale,c.FBasic,c.FGather,c.FMulti,c.FFull,c.FItemClassID,";
    statement += LangField("c.FShowName", language);
    statement += " as FShowName ";
    statement += ",ItemName=";
    statement += LangField("i.FName", language);
    statement += " FROM T_FaCardItemDefine c left join T_ItemClass i";
    statement += " on c.FItemClassID=i.FItemClassID WHERE FId <> 0 and Fbasic= ";
    statement += std::to_string(Basic);
    statement += " ORDER BY ";
    // The sort may also name the two computed columns and the aliases c and i of the join.
    statement += SortOrder(Sort, ds, {std::string(kCardTables.definition), "T_ItemClass"},
                           {"FShowName", "ItemName"}, {"c", "i"}, language);
    auto result = NamedValues::New();
    result->SetValue("Define", Variant(ReadList(ds, statement, CursorLocation)));
    return result;
}

automation::ObjectRef CardItemInfo::GetDeviceDefineItemList(const std::string& sDsn, std::int32_t& Basic,
                                                            std::int32_t Options, const std::string& Sort,
                                                            std::int32_t CursorLocation) {
    Begin(frames::GetDeviceDefineItemList, context_, sDsn);
    CDataSource& ds = *context_.DataSource();
    std::string statement = "SELECT ";
    // The full form selects every column of the device table.
    statement += (Options == 0 || Options == 1) ? "c.FId, c.FName,c.FshowName,c.FFull" : " c.*";
    statement += ",ItemName=i.FName FROM t_FADeviceItemDefine c left join T_ItemClass i";
    statement += " on c.FItemClassID=i.FItemClassID WHERE FId <> 0 and Fbasic= ";
    statement += std::to_string(Basic);
    statement += " ORDER BY ";
    // Device items have no language variant of their names, so only ItemName is added to the
    // allowed sort columns.
    statement += SortOrder(Sort, ds, {std::string(kDeviceTables.definition), "T_ItemClass"}, {"ItemName"},
                           {"c", "i"}, Language(context_));
    auto result = NamedValues::New();
    result->SetValue("Define", Variant(ReadList(ds, statement, CursorLocation)));
    return result;
}

automation::ObjectRef CardItemInfo::GetDetail(const std::string& sDsn, std::int32_t id, bool& bDeviceRep) {
    Begin(frames::GetDetail, context_, sDsn);
    CDataSource& ds = *context_.DataSource();
    const std::string language = Language(context_);
    auto rs = ado::Recordset::New();
    rs->SetActiveConnection(Variant(ds.Connection()));
    std::string statement;
    // bDeviceRep chooses the device table with all its columns, or the card table with the
    // language form of FShowName.
    if (bDeviceRep) {
        statement = "select * from T_FaDeviceItemDefine where FId = " + std::to_string(id);
    } else {
        statement = "select FID,FName,FType,FSize,FScale,FBasic,FGather,FMulti,FFull,FItemClassID,";
        statement += LangField("FShowName", language);
        statement += " as FShowName ";
        statement += " from T_FaCardItemDefine where FId = " + std::to_string(id);
    }
    rs->Open(Variant(statement), Variant::Missing());
    // A missing id is a business error naming the id, in the caller's language.
    if (rs->Eof())
        BusinessError(LocalText("没有找到ID=", language) + std::to_string(id) +
                      LocalText("的自定义项目!", language));
    auto row = RecordToValues(*rs);
    rs->Close();
    return row;
}

automation::ObjectRef CardItemInfo::GetDetailByNumber(const std::string& sDsn, const std::string& Number) {
    Begin(frames::GetDetailByNumber, context_, sDsn);
    CDataSource& ds = *context_.DataSource();
    auto command = ado::Command::New();
    command->SetActiveConnection(Variant(ds.Connection()));
    command->SetCommandType(ado::adCmdText);
    // The number travels as a varchar(20) parameter, not inside the text.
    command->SetCommandText("select * from T_FaGroup where FNumber = ?");
    command->Parameters()->Append(
        Variant(ado::Command::CreateParameter("", ado::adVarChar, ado::adParamInput, 20, Variant(Number))));
    auto rs = command->Execute();
    // No recordset and an empty one both mean that no category has this number.
    if (!rs || rs->Eof()) {
        const std::string language = Language(context_);
        BusinessError(LocalText("编码为'", language) + Number + LocalText("'的卡片类别没有找到！", language));
    }
    auto row = RecordToValues(*rs);
    rs->Close();
    return row;
}

automation::ObjectRef CardItemInfo::GetGroupCardItems_1(const std::string& sDsn, std::int32_t GroupID,
                                                        std::int32_t& FieldId, std::int32_t bCardGroup,
                                                        const Variant& strFilter) {
    Begin(frames::GetGroupCardItems_1, context_, sDsn);
    CDataSource& ds = *context_.DataSource();

    auto category = ado::Recordset::New();
    category->SetActiveConnection(Variant(ds.Connection()));
    // A GroupID with no category returns null, which DefineList turns into an empty list.
    category->Open(Variant("Select Fnumber From T_FaGroup where Fid=" + std::to_string(GroupID)),
                   Variant::Missing());
    if (category->Eof()) {
        category->Close();
        return nullptr;
    }
    auto chain = NumberChain(category->Fields()->Item(Variant("FNUMBER"))->Value().ToString());

    // bCardGroup -1 reads the card tables; any other value reads the device tables.
    std::string statement = bCardGroup == -1 ? "select distinct c.* ,ItemName=i.FName from t_fagroup "
                                               "a,t_fagroupItem b,t_facardItemdefine c,t_ItemClass i "
                                             : "select distinct c.* ,ItemName=i.FName from t_fagroup "
                                               "a,t_faDevicegroupItem b,t_faDeviceItemdefine c,"
                                               "t_ItemClass i ";
    statement +=
        " where a.fid=b.fgroupid and b.ffieldid=c.fid and c.fbasic=0 and c.fitemclassid=i.fitemclassid and (";
    // Items assigned to the category or to any of its ancestors are taken; DISTINCT keeps an item
    // assigned at several levels to one row. Stored numbers are quoted with their apostrophes
    // escaped.
    for (std::int32_t position = 1; position <= chain->Count(); ++position) {
        if (position > 1) statement += " or ";
        statement += "a.fnumber ='" + EscapeQuotes(chain->Value(std::to_string(position)).ToString()) + "'";
    }
    statement += ")";
    // A nonzero FieldId narrows the result to that one item.
    if (FieldId != 0) statement += " and b.FFieldId=" + std::to_string(FieldId);
    // A Null filter counts as no filter.
    const std::string filter = strFilter.IsNull() ? std::string() : strFilter.ToString();
    if (!filter.empty()) {
        RequireSafeText(filter, LocalText("无效的过滤条件：", Language(context_)),
                        [](const std::string& text) {
                            return IsSafeCondition(text, {"a", "b", "c", "i"});
                        });
        // Bracketed, so that an OR in the filter narrows the category join instead of undoing it.
        statement += " and (" + filter + ")";
    }
    // The category recordset is needed only for its number, so it closes before the item query
    // runs.
    category->Close();

    auto items = ado::Recordset::New();
    items->SetActiveConnection(Variant(ds.Connection()));
    items->Open(Variant(statement), Variant::Missing());
    // The recordset is returned open; the caller must close it.
    return items;
}

automation::ObjectRef CardItemInfo::GetGroupCardItems(const std::string& sDsn, std::int32_t GroupID,
                                                      bool bCardGroup, const std::string& strFilter) {
    // true selects the card tables (-1), false the device tables (0); GetGroupCardItems_1 opens
    // its own frame as well.
    context_.InitContext(sDsn, /*readOnly=*/true);
    std::int32_t fieldId = 0;
    return GetGroupCardItems_1(sDsn, GroupID, fieldId, bCardGroup ? -1 : 0, Variant(strFilter));
}

automation::ObjectRef CardItemInfo::GetItemClass(const std::string& sDsn, std::int32_t ItemClassID,
                                                 std::int32_t CursorLocation) {
    Begin(frames::GetItemClass, context_, sDsn);
    CDataSource& ds = *context_.DataSource();
    const std::string language = Language(context_);
    std::string statement = "select FItemClassID,FNumber,";
    statement += LangField("FName", language);
    // ItemClassID 0 lists every class of type 1; the class numbered "*" is always left out.
    if (ItemClassID != 0) {
        statement += " as FName from t_itemclass where fnumber<>'*' and  FType=1 and FItemClassID=";
        statement += std::to_string(ItemClassID);
        statement += " order by FItemClassID";
    } else {
        statement += " as FName from t_itemclass where fnumber<>'*' and FType=1 order by FItemClassID";
    }
    // No class found gives an empty list.
    return ReadList(ds, statement, CursorLocation);
}

std::int32_t CardItemInfo::GetFileContent(const std::string& sDsn, std::int32_t varKey,
                                          ByteArray& byteBuffer) {
    Begin(frames::GetFileContent, context_, sDsn);
    CDataSource& ds = *context_.DataSource();
    auto rs = ado::Recordset::New();
    rs->SetActiveConnection(Variant(ds.Connection()));
    // datalength gives the image size in bytes alongside the image, so an empty or Null image can
    // be told apart without reading its bytes.
    rs->Open(Variant("SELECT datalength(FImage) as FDataSize, FImage FROM t_FaImage" +
                     std::string(" WHERE FImageID = ") + std::to_string(varKey)),
             Variant::Missing());
    // A missing image raises errObjectNotFound with the key as its description.
    if (rs->Eof()) {
        throw ComError(errObjectNotFound, "DOZUDCardItemInfo.CardItemInfo.GetFileContent",
                       std::to_string(varKey));
    }
    const Variant size = rs->Fields()->Item(Variant("FDataSize"))->Value();
    std::int32_t result = 0;
    // A Null or zero size leaves the buffer untouched and returns 0; otherwise the buffer receives
    // the bytes and the size is returned.
    if (!size.IsNull() && size.ToInt32() > 0) {
        const Variant image = rs->Fields()->Item(Variant("FImage"))->Value();
        byteBuffer = image.Get<ByteArray>();
        result = size.ToInt32();
    }
    rs->Close();
    return result;
}

const automation::DispatchTable& CardItemInfo::Dispatch() const {
    // The table is built once, on the first call; C++ makes that static initialisation run only
    // once even when threads race.
    static const automation::DispatchTable table = [] {
        using Self = CardItemInfo;
        const ParamInfo dsn{"sDsn"};
        // The default cursor location 3 is ADO's client-side cursor (adUseClient).
        const ParamInfo cursorLocation{"CursorLocation", false, true, Variant(std::int32_t{3})};
        const ParamInfo options{"Options", false, true, Variant(std::int32_t{0})};
        const ParamInfo sort{"Sort", false, true, Variant("")};
        automation::DispatchTable t;
        // Parameters whose second flag is true are the ones whose handler writes a value back into
        // Args after the call.
        t.Method<Self>(
            "GetList",
            {dsn, {"GroupID", false, true, Variant(std::int32_t{0})}, options, sort, cursorLocation},
            +[](Self& s, Args& a) {
                return Variant(s.GetList(a[0].ToString(), a[1].ToInt32(), a[2].ToInt32(), a[3].ToString(),
                                         a[4].ToInt32()));
            });
        t.Method<Self>(
            "GetDeviceList",
            {dsn, {"GroupID", false, true, Variant(std::int32_t{0})}, options, sort, cursorLocation},
            +[](Self& s, Args& a) {
                return Variant(s.GetDeviceList(a[0].ToString(), a[1].ToInt32(), a[2].ToInt32(),
                                               a[3].ToString(), a[4].ToInt32()));
            });
        t.Method<Self>(
            "GetDefineItemList",
            {dsn, {"Basic", true, true, Variant(std::int32_t{0})}, options, sort, cursorLocation},
            +[](Self& s, Args& a) {
                // The value is read, passed by reference, and written back; neither method changes
                // it, so the caller gets it back unchanged.
                std::int32_t basic = a[1].ToInt32();
                Variant r(s.GetDefineItemList(a[0].ToString(), basic, a[2].ToInt32(), a[3].ToString(),
                                              a[4].ToInt32()));
                a[1] = Variant(basic);
                return r;
            });
        t.Method<Self>(
            "GetDeviceDefineItemList",
            {dsn, {"Basic", true, true, Variant(std::int32_t{0})}, options, sort, cursorLocation},
            +[](Self& s, Args& a) {
                std::int32_t basic = a[1].ToInt32();
                Variant r(s.GetDeviceDefineItemList(a[0].ToString(), basic, a[2].ToInt32(), a[3].ToString(),
                                                    a[4].ToInt32()));
                a[1] = Variant(basic);
                return r;
            });
        t.Method<Self>(
            "GetDetail", {dsn, {"id"}, {"bDeviceRep", true, true, Variant(false)}}, +[](Self& s, Args& a) {
                // GetDetail only reads this flag, so it goes back as it came.
                bool device = a[2].ToBool();
                Variant r(s.GetDetail(a[0].ToString(), a[1].ToInt32(), device));
                a[2] = Variant(device);
                return r;
            });
        t.Method<Self>(
            "GetDetailByNumber", {dsn, {"Number"}},
            +[](Self& s, Args& a) { return Variant(s.GetDetailByNumber(a[0].ToString(), a[1].ToString())); });
        t.Method<Self>(
            "GetGroupCardItems_1",
            {dsn,
             {"GroupID"},
             {"FieldId", true, true, Variant(std::int32_t{0})},
             {"bCardGroup", false, true, Variant(std::int32_t{-1})},
             {"strFilter", false, true, Variant("")}},
            +[](Self& s, Args& a) {
                // The field id goes back to the caller as the method leaves it.
                std::int32_t fieldId = a[2].ToInt32();
                Variant r(
                    s.GetGroupCardItems_1(a[0].ToString(), a[1].ToInt32(), fieldId, a[3].ToInt32(), a[4]));
                a[2] = Variant(fieldId);
                return r;
            });
        t.Method<Self>(
            "GetGroupCardItems",
            {dsn,
             {"GroupID"},
             {"bCardGroup", false, true, Variant(true)},
             {"strFilter", false, true, Variant("")}},
            +[](Self& s, Args& a) {
                return Variant(
                    s.GetGroupCardItems(a[0].ToString(), a[1].ToInt32(), a[2].ToBool(), a[3].ToString()));
            });
        t.Method<Self>(
            "GetItemClass", {dsn, {"ItemClassID", false, true, Variant(std::int32_t{0})}, cursorLocation},
            +[](Self& s, Args& a) {
                return Variant(s.GetItemClass(a[0].ToString(), a[1].ToInt32(), a[2].ToInt32()));
            });
        t.Method<Self>(
            "GetFileContent", {dsn, {"varKey"}, {"byteBuffer", true}}, +[](Self& s, Args& a) {
                // The buffer is replaced only when the file has content; otherwise it stays as passed.
                ByteArray buffer = a[2].Holds<ByteArray>() ? a[2].Get<ByteArray>() : ByteArray{};
                const std::int32_t size = s.GetFileContent(a[0].ToString(), a[1].ToInt32(), buffer);
                // A size of 0 leaves the caller's argument exactly as it was passed.
                if (size > 0) a[2] = Variant(std::move(buffer));
                return Variant(size);
            });
        return t;
    }();
    return table;
}

}  // namespace dozud
