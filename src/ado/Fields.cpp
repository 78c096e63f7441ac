/*
 * Builds one Field per result column, every one holding the same RecordCursor, so a Field reads
 * whichever row the recordset stands on. Item resolves an ordinal or a name through
 * CollectionIndex.
 */
#include "ado/Fields.h"

#include "ado/CollectionIndex.h"

namespace ado {

using automation::Variant;

// The list is fixed when it is built; a new result needs a new Fields, and Recordset::Show drops
// the old one for that reason.
Fields::Fields(const std::shared_ptr<RecordCursor>& cursor) {
    items_.reserve(cursor->result->Columns.size());
    for (std::size_t i = 0; i < cursor->result->Columns.size(); ++i)
        items_.push_back(std::make_shared<Field>(cursor, i));
}

const automation::Ref<Field>& Fields::Item(const Variant& index) const {
    return items_[CollectionIndex(
        index, items_.size(), [this](std::size_t i) { return std::string_view(items_[i]->Name()); },
        "ADODB.Fields")];
}

const automation::DispatchTable& Fields::Dispatch() const {
    // The table is built once and shared by every Fields object. The unnamed entry makes Item the
    // default member.
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        using Self = Fields;
        t.Property("Count", &Self::Count)
            .Property("Item", "Index", &Self::Item)
            .Property("", "Index", &Self::Item);
        return t;
    }();
    return table;
}

}  // namespace ado
