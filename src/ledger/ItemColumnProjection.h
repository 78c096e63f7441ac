#pragma once
#include <string>

namespace dozud {

class CDataSource;

// SQL fragments with which a report query reads the values of the user-defined custom items next
// to other card data. The query selects from a value table under a prefix of its choosing
// (`strAlias`, dot included: "I."); for every user-defined item (FBasic 0) these routines give the
// select-list entries that turn the item's raw value column into readable columns, and the outer
// joins those entries need:
//
// - an item linked to an item class (FItemClassID > 0): N_ID, N_FName, N_FNumber from t_Item;
// - a card item holding a picture (FType 5): N_ID, N_FName, N_FNumber (and N_FData with the
//   picture's bytes) from t_FaImage;
// - any other item: N_FName, its plain value.
//
// N is the item's FName, the name of its value column. Every select-list entry ends in ",", so the
// caller writes at least one more column after the fragment; the joins follow the table that
// `strAlias` names. Items come in ascending FName. The routines read the definitions on a new
// connection of `ds` and change nothing; database errors pass to the caller unchanged. An FName
// or an alias that is not a plain SQL name raises error 5 before any fragment is handed out.
// Calls on the calling thread; the fragments belong to the caller.

// The entries and joins of every user-defined card item (`bCard`) or maintenance-bill item. Both
// fragments are emptied first. `strKeyFields`, when given, receives the list of the key columns
// made (N_ID,N_FNumber, for linked items and pictures), and keeps its value when no user-defined
// item exists. With the prefix "I." exactly, a plain item whose balance-card column
// (t_FABalCardItem) is numeric or decimal is selected as numeric(18,2).
void GetItemFieldSql(const CDataSource& ds, std::string& strFields, std::string& strJoins,
                     const std::string& strAlias, std::string* strKeyFields, bool bCard, bool bWithImage);

// For a grouped query over a derived table (named by `strAlias`) that holds the N_ID columns of
// GetItemFieldSql: per user-defined card item linked to an item class, the entry
// N_FNameLvl=isnull(max(N.FLevel),1) (the deepest level of the linked items, 1 when none) and the
// join of t_Item on N_ID. Both fragments are emptied first.
void GetItemLevelSql(const CDataSource& ds, std::string& strFields, std::string& strJoins,
                     const std::string& strAlias);

}  // namespace dozud
