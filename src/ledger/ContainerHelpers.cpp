/*
 * Helpers between recordsets and the host containers. Two conversions hand a recordset to the
 * shared record conversion with values as read. FieldReadable probes a field by reading it.
 * InsertListItem checks an insertion before handing it to the list.
 */
#include "ledger/ContainerHelpers.h"

#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "services/RecordConversion.h"
#include "services/Texts.h"

namespace dozud {

using automation::Variant;

automation::Ref<automation::NamedValues> PlainRecordToValues(ado::Recordset& recordset) {
    return RecordToValues(recordset, RecordValues::AsRead);
}

automation::Ref<automation::ValueList> PlainRecordsToList(ado::Recordset& recordset) {
    return RecordsToList(recordset, RecordValues::AsRead);
}

bool FieldReadable(ado::Recordset& recordset, std::string& name) {
    // Both ends are trimmed in place, so afterwards the caller's name holds the trimmed text.
    StripSpaces(name, true);
    StripSpaces(name, false);
    try {
        // Reading the value is the test: any ComError, from the lookup or from the read, answers
        // false.
        recordset.Fields()->Item(Variant(name))->Value();
        return true;
    } catch (const automation::ComError&) {
        return false;
    }
}

void InsertListItem(automation::ValueList& list, std::int32_t index, Variant item) {
    // The list's own errors: there is no last item to move up, or the place lies outside the list.
    list.Item(list.Count());
    // Index 0 is refused here with a message whose upper bound is Count+1.
    if (index == 0)
        throw automation::ComError(automation::DISP_E_BADINDEX, "ValueList",
                                   "Index 0 is outside 1.." + std::to_string(list.Count() + 1));
    list.Add(std::move(item), index);
}

}  // namespace dozud
