#pragma once
#include "automation/NamedValues.h"
#include "automation/ValueList.h"

namespace ado {
class Recordset;
}

namespace dozud {

// What a conversion does with the values it reads: text values lose their line feeds and carriage
// returns, or every value stays as the recordset gives it.
enum class RecordValues { WithoutLineBreaks, AsRead };

// The current row of an open recordset as a row dictionary: one entry per field, in field order,
// keyed by the field's name, holding its value; unless `values` says AsRead, text values lose every
// line feed and carriage return, other values (Null included) stay as they are. An empty
// recordset gives an empty container. ADO's errors pass on (a non-empty recordset after its last
// row: no current record).
automation::Ref<automation::NamedValues> RecordToValues(
    ado::Recordset& recordset, RecordValues values = RecordValues::WithoutLineBreaks);

// The rows from the recordset's current one to its end as a list of row dictionaries, in order;
// the recordset is left after its last row. Values are read as RecordToValues reads them. ADO's
// errors pass on.
automation::Ref<automation::ValueList> RecordsToList(ado::Recordset& recordset,
                                                     RecordValues values = RecordValues::WithoutLineBreaks);

}  // namespace dozud
