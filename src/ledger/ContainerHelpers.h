#pragma once
#include <cstdint>
#include <string>

#include "automation/NamedValues.h"
#include "automation/ValueList.h"

namespace ado {
class Recordset;
}

namespace dozud {

// Helpers of the ledger routines between recordsets and the host containers. Stateless free
// functions; the objects they are given belong to the caller and are used on its thread.

// The current row as a row dictionary with every value as the recordset gives it (line breaks
// of texts included); an empty recordset gives an empty container. ADO's errors pass on.
automation::Ref<automation::NamedValues> PlainRecordToValues(ado::Recordset& recordset);
// The rows from the current one to the end as such row dictionaries; the recordset is left after
// its last row.
automation::Ref<automation::ValueList> PlainRecordsToList(ado::Recordset& recordset);

// Trims the spaces around `name` (the caller's text is changed) and answers whether the current
// row's field of that name can be read: false when the recordset has no such field, no current
// row or is closed. The read's error is swallowed; the thread's error record stays as it was.
bool FieldReadable(ado::Recordset& recordset, std::string& name);

// Puts `item` at `index` (1..Count+1) of the list, the items from there on moving one place up:
// at 1 of (a, b, c) gives (item, a, b, c), at 3 (a, b, item, c). An empty list, or an index
// outside 1..Count+1, raises the list's index error and leaves the list as it was.
void InsertListItem(automation::ValueList& list, std::int32_t index, automation::Variant item);

}  // namespace dozud
