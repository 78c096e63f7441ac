/*
 * Finds or creates the t_ItemDetail row for a combination of accounting items, and reads a
 * combination back as item rows. Rows fold into a class-to-item dictionary, the dictionary becomes
 * pairs, and GetItemDetail builds the look-up condition and insert texts from pairs with a nonzero
 * ItemID. It then looks the row up and inserts on a miss. All statements of a call share `cn`,
 * which GetItemDetail fills from the data source when null and hands back.
 */
#include "ledger/ItemDetails.h"

#include <algorithm>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"
#include "automation/Utility.h"
#include "data/CDataSource.h"
#include "frame/CParse.h"
#include "frame/ErrorNumbers.h"
#include "frame/ErrorSource.h"
#include "services/RecordConversion.h"
#include "services/Texts.h"

namespace dozud {

using automation::NamedValues;
using automation::Ref;
using automation::ValueList;
using automation::Variant;

namespace {

// An item class ID becomes part of a column name ("F" + ID): only a positive number may.
void CheckItemClass(const ItemDetailPair& pair) {
    // The class ID is written straight into a column name, so zero or a negative value is refused
    // before any SQL is built. Class 0 of item 12 names both numbers in the message.
    if (pair.ItemClassID <= 0)
        throw automation::ComError(automation::errInvalidProcedureCall, std::string(kItemDetailSource),
                                   "Invalid procedure call: the item class ID " +
                                       std::to_string(pair.ItemClassID) + " (of item " +
                                       std::to_string(pair.ItemID) + ") is no positive number");
}

// Whether `language` is a plain language code: letters, digits and "_" only.
bool IsLanguageCode(std::string_view language) {
    // Letters are tested by ASCII range, so non-ASCII letters are refused; an empty language
    // passes.
    return std::all_of(language.begin(), language.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// The detail ID that a look-up query finds, 0 when it finds no row.
std::int32_t FoundDetailID(ado::Connection& cn, const std::string& query) {
    const Ref<ado::Recordset> rs = cn.Execute(query);
    const std::int32_t id = rs->Eof() ? 0 : rs->Fields()->Item(Variant(std::int32_t{0}))->Value().ToInt32();
    rs->Close();
    return id;
}

}  // namespace

std::int32_t GetItemDetail(const CDataSource& ds, std::span<const ItemDetailPair> aPairs, std::int32_t nCount,
                           bool bCreate, Ref<ado::Connection>& cn) {
    // A zero or negative count returns 0 without opening a connection; a count beyond the span is
    // refused next.
    if (nCount <= 0) return 0;
    if (static_cast<std::size_t>(nCount) > aPairs.size())
        throw automation::ComError(automation::errSubscriptOutOfRange, std::string(kItemDetailSource),
                                   "Subscript out of range: the combination counts " +
                                       std::to_string(nCount) + " pairs, " + std::to_string(aPairs.size()) +
                                       " were given");
    // The new connection is written into the caller's reference, so the caller can pass it to
    // later calls.
    if (!cn) cn = ds.Connection();

    // The items of the combination; the same ones make its look-up, its row and its item rows.
    std::vector<ItemDetailPair> items;
    // Pairs with ItemID 0 are dropped before their class is checked, so (0, 0) passes while class
    // 0 with item 5 raises the class error.
    for (const ItemDetailPair& pair : aPairs.first(static_cast<std::size_t>(nCount)))
        if (pair.ItemID != 0) {
            CheckItemClass(pair);
            items.push_back(pair);
        }
    if (items.empty()) return 0;

    std::string condition, columns, values;
    for (const ItemDetailPair& pair : items) {
        // Pairs (1, 10) and (3, 7) give the condition " And F1=10 And F3=7", the columns ",F1,F3",
        // the values ",10,7" and the count 2.
        condition += " And F" + std::to_string(pair.ItemClassID) + "=" + std::to_string(pair.ItemID);
        columns += ",F" + std::to_string(pair.ItemClassID);
        values += "," + std::to_string(pair.ItemID);
    }
    const std::string count = std::to_string(items.size());

    // The FDetailCount test keeps a stored combination that also sets other class columns from
    // matching this one.
    const std::int32_t existing =
        FoundDetailID(*cn, "Select FDetailID From t_ItemDetail Where FDetailCount = " + count + condition);
    if (existing != 0 || !bCreate) return existing;

    cn->Execute("Insert Into t_ItemDetail(FDetailCount" + columns + ") values(" + count + values + ")");
    // The new ID is found by repeating the look-up after the insert. Finding nothing raises
    // errBusinessRule with a text looked up for the caller's language.
    const std::int32_t created =
        FoundDetailID(*cn, "Select FDetailID From t_ItemDetail Where FDetailCount = " + count + condition);
    if (created == 0)
        throw automation::ComError(errBusinessRule, std::string(kItemDetailSource),
                                   LocalText("多核算项目FDetailID建立错误", ds.Parse().LanguageID()));
    // The t_ItemDetailV rows go in only after the ID is known, one per item, in the order of the
    // columns.
    for (const ItemDetailPair& pair : items)
        cn->Execute("Insert Into t_ItemDetailV(FDetailID,FItemClassID,FItemID)Values(" +
                    std::to_string(created) + "," + std::to_string(pair.ItemClassID) + "," +
                    std::to_string(pair.ItemID) + ")");
    return created;
}

std::int32_t GetItemDetailByValues(const CDataSource& ds, const Ref<NamedValues>& Items, bool bCreate,
                                   Ref<ado::Connection>& cn) {
    if (!Items || Items->Count() == 0) return 0;
    std::vector<ItemDetailPair> pairs;
    for (const auto& [key, value] : Items->Entries()) {
        // The key is the class ID as text, converted through Variant. A Null value becomes 0 and
        // its pair is dropped, so {"3": 7, "5": Null} yields only (3, 7).
        ItemDetailPair pair{Variant(key).ToInt32(), automation::Utility::IfNull(value, Variant(0)).ToInt32()};
        if (pair.ItemID != 0) pairs.push_back(pair);
    }
    return GetItemDetail(ds, pairs, static_cast<std::int32_t>(pairs.size()), bCreate, cn);
}

std::int32_t GetItemDetailByList(const CDataSource& ds, const ValueList& Rows, bool bCreate,
                                 Ref<ado::Connection>& cn) {
    const Ref<NamedValues> items = NamedValues::New();
    for (const Variant& item : Rows.Items()) {
        const Ref<NamedValues> row = std::dynamic_pointer_cast<NamedValues>(item.AsObject());
        if (!row)
            throw automation::ComError(automation::DISP_E_TYPEMISMATCH, std::string(kItemDetailSource),
                                       "Type mismatch: an item of the rows is not a row dictionary");
        items->SetValue(row->Value("FItemClassID").ToString(), row->Value("FItemID"));
    }
    return GetItemDetailByValues(ds, items, bCreate, cn);
}

Ref<ValueList> GetDetailItems(const CDataSource& ds, Ref<ado::Connection> cn, std::int32_t nDetailID) {
    // A nonpositive ID returns an empty list without a query. `cn` is taken by value, so a
    // connection made here is not handed back.
    if (nDetailID <= 0) return ValueList::New();
    if (!cn) cn = ds.Connection();

    // The class name in the caller's language.
    const std::string className =
        "ic.FName" + LangSuffix(ds.Parse().LanguageID()) + " as FItemClassName From ";
    const std::string where =
        "Where  vd.FDetailID = " + std::to_string(nDetailID) + " And vd.FItemClassID = ic.FItemClassID";
    const std::string statement =
        ds.IsOracle()
            ? "Select i.FItemID,NVL(i.FNumber,'') as FItemNumber,"
              "NVL(i.FName,'') as FItemName,ic.FItemClassID,ic.FNumber as FItemClassNumber," +
                  className + "t_ItemDetailV vd,t_Item i,t_ItemClass ic " + where +
                  " And vd.FItemID = i.FItemID(+)  Order By vd.FItemClassID"
            : "Select i.FItemID,ISNULL(i.FNumber,'') as FItemNumber,"
              "ISNULL(i.FName,'') as FItemName,ic.FItemClassID,ic.FNumber as FItemClassNumber," +
                  className +
                  "t_ItemDetailV vd Left Outer join t_Item i ON vd.FItemID = i.FItemID,t_ItemClass ic " +
                  where + "   Order By vd.FItemClassID";
    const Ref<ado::Recordset> rs = cn->Execute(statement);
    const Ref<ValueList> list = RecordsToList(*rs);
    rs->Close();

    std::string summary;
    for (const Variant& item : list->Items()) {
        const auto row = item.As<NamedValues>();
        summary +=
            "[" + row->Value("FItemNumber").ToString() + "]" + row->Value("FItemName").ToString() + "/";
    }
    // Each row adds at least "[]/", so this holds exactly when rows were found. The trailing slash
    // is dropped, leaving "[01]Sales/[A2]North", and the summary is stored on list item 1.
    if (summary.size() > 1) {
        summary.pop_back();
        list->Item(1).As<NamedValues>()->SetValue("GetDetailIDItemStr", Variant(summary));
    }
    return list;
}

std::string LangSuffix(std::string_view language) {
    if (!IsLanguageCode(language))
        throw automation::ComError(automation::errInvalidProcedureCall, CurrentErrorSource(),
                                   "Invalid procedure call: the language '" + std::string(language) +
                                       "' is no language code (letters, digits and '_' only)");
    // The source language compares without case, so "chs" and "CHS" both give an empty suffix; any
    // other code is kept as given.
    if (language.empty() || automation::EqualsNoCase(language, kSourceLanguage)) return {};
    return "_" + std::string(language);
}

}  // namespace dozud
