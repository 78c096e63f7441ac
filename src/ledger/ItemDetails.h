#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "automation/NamedValues.h"
#include "automation/ValueList.h"

namespace ado {
class Connection;
}

namespace dozud {

class CDataSource;

// The source of the error raised when a new item combination gets no detail ID.
inline constexpr std::string_view kItemDetailSource = "GLobals.GetItemDetail";

// Combinations of accounting items. A ledger record may refer to one item of each of several item
// classes; the ledger keeps each distinct combination once, as a row of t_ItemDetail (column
// "F" + class ID holding the item ID, FDetailCount the number of items) with one row per item in
// t_ItemDetailV, and refers to it by its FDetailID. These routines find (and on request create)
// the detail ID of a combination and list the items of a detail ID.
//
// All statements of one call run on one connection, so they join whatever transaction the caller
// has on it; look-up and creation take no lock of their own, so callers that may create the same
// combination at the same moment keep each other apart with their transaction. Database errors
// pass to the caller unchanged. Free functions for the calling thread; what they hand back
// belongs to the caller.

// One item of a combination: the item's class and the item. A pair whose ItemID is 0 is not part
// of the combination.
struct ItemDetailPair {
    std::int32_t ItemClassID = 0;
    std::int32_t ItemID = 0;
};

// The detail ID of the combination formed by the first `nCount` pairs (pairs with ItemID 0 left
// out); 0 when there is none, or when no item is left. With `bCreate` a missing combination is
// created: its t_ItemDetail row (columns in the pairs' order) and one t_ItemDetailV row per item.
// `cn`: the connection to work on; when it is null, a new one of `ds` is taken and handed back
// through it. `nCount` beyond the pairs given raises error 9 (subscript out of range); an item
// whose class ID is 0 or less (it names no column) raises error 5 naming it, before anything is
// sent; a new combination that the database gives no detail ID raises error 5; both with
// kItemDetailSource.
std::int32_t GetItemDetail(const CDataSource& ds, std::span<const ItemDetailPair> aPairs, std::int32_t nCount,
                           bool bCreate, automation::Ref<ado::Connection>& cn);

// GetItemDetail for a combination given as item class ID (the key, decimal text) to item ID (the
// value; Null or Empty counting as 0), in entry order. No container or an empty one: 0. A key
// that is not a number fails with the conversion error.
std::int32_t GetItemDetailByValues(const CDataSource& ds,
                                   const automation::Ref<automation::NamedValues>& Items, bool bCreate,
                                   automation::Ref<ado::Connection>& cn);

// GetItemDetailByValues for rows holding "FItemClassID" and "FItemID"; of two rows of the same
// class, the later one's item counts.
std::int32_t GetItemDetailByList(const CDataSource& ds, const automation::ValueList& Rows, bool bCreate,
                                 automation::Ref<ado::Connection>& cn);

// The items of a detail ID in ascending item class ID, as row dictionaries with FItemID,
// FItemNumber, FItemName, FItemClassID, FItemClassNumber and FItemClassName (in the caller's
// language); the first row also holds "GetDetailIDItemStr", the summary [number]name/[number]name.
// An item that t_Item no longer holds has a Null FItemID and empty number and name. A detail ID of
// 0 or less, or one without items: an empty list. `cn`: the connection to read on, or null for a
// new one of `ds`. A language that is no language code raises error 5 (LangSuffix).
automation::Ref<automation::ValueList> GetDetailItems(const CDataSource& ds,
                                                      automation::Ref<ado::Connection> cn,
                                                      std::int32_t nDetailID);

// The suffix of a language's name columns: "" for the source language (CHS in any case, or no
// language), else "_" + the language as given ("_CHT"). A language that is not letters, digits
// and "_" only raises error 5 naming it, with the current error source.
std::string LangSuffix(std::string_view language);

}  // namespace dozud
