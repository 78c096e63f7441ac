#pragma once
#include <sqlite3.h>

#include "ado/tsql/Program.h"

namespace ado::sqlite {

// ALTER TABLE ... ALTER COLUMN on SQLite, which cannot change a column in place: the table is
// rebuilt under a new name with the column's new declaration, every row copied (rowids kept, the
// column's values converted to the new type as ALTER COLUMN converts them, see
// tsql/ColumnConversions.h: a change of type that the server refuses fails before anything is
// done, and a value that does not convert or fit fails naming it), the old table dropped, the new
// one renamed, and its indexes and triggers created again. All of it inside a savepoint of the
// caller's transaction, so that a failure leaves the table as it was. A column of the primary key
// is refused. With foreign keys on, the checks against the table are deferred to the commit;
// tables that reference it with a cascading action make the change fail inside a transaction
// (dropping the old table would run the actions), and have foreign keys switched off around it
// outside one.
void RebuildTable(sqlite3* db, const tsql::AlterColumnStep& step);

}  // namespace ado::sqlite
