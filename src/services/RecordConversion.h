#pragma once
#include "automation/NamedValues.h"
#include "automation/ValueList.h"

namespace ado {
class Recordset;
}

namespace dozud {

// The current row of an open recordset as a row dictionary: one entry per field, in field order,
// keyed by the field's name, holding its value; text values lose every line feed and carriage
// return, other values (Null included) stay as they are. An empty recordset gives an empty
// container. ADO's errors pass on (a non-empty recordset after its last row: no current record).
automation::Ref<automation::NamedValues> RecordToValues(ado::Recordset& recordset);

// The rows from the recordset's current one to its end as a list of row dictionaries, in order;
// the recordset is left after its last row. ADO's errors pass on.
automation::Ref<automation::ValueList> RecordsToList(ado::Recordset& recordset);

}  // namespace dozud
