#pragma once
#include <string>

#include "automation/Object.h"

namespace ado {
class Connection;
}

namespace dozud {

class CDataSource;

// Column lists for statements that copy or refresh rows between two tables of the same columns
// (a table and its backup copy). The columns are read from the database at run time
// ("select * from <table> where 1<>1"), in column order, so the statements follow the table when
// columns are added. The key column is left out (names compared without regard to case, in all of Unicode).
//
// The table must be a plain SQL name (optionally qualified), the prefix empty or plain names each
// followed by "." (b.); the column names are written as the database reports them and must be
// plain names too. Anything else raises error 5 naming it; a table that does not exist fails in
// the database, and that error passes to the caller. A table with no column but the key gives
// empty text. Free functions on the calling thread.

// The assignment list of an UPDATE: FName=b.FName,FType=b.FType. Reads on a new connection of `ds`.
std::string GetAssignList(const CDataSource& ds, const std::string& tableName, const std::string& keyColumn,
                          const std::string& prefix);

// The column list of an INSERT ... SELECT: b.FName,b.FType, also without the column
// famulalterclassid. Reads on `connection`, which the caller keeps open.
std::string GetCopyColumnList(const automation::Ref<ado::Connection>& connection,
                              const std::string& tableName, const std::string& keyColumn,
                              const std::string& prefix);

}  // namespace dozud
