/*
 * Holds the guards that run before a cursor is read: one for a cursor its recordset has closed,
 * and one more for a position that is on no row.
 */
#include "ado/RecordCursor.h"

#include "ado/AdoError.h"

namespace ado {

void RecordCursor::CheckOpen(const char* source) const {
    if (!open) RaiseAdoError(adErrObjectClosed, source);
}

void RecordCursor::CheckCurrent(const char* source) const {
    CheckOpen(source);
    // An empty result counts as both BOF and EOF, so every read of it raises no-current-record.
    if (Bof() || Eof()) RaiseAdoError(adErrNoCurrentRecord, source);
}

}  // namespace ado
