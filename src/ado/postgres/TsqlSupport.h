#pragma once
#include <libpq-fe.h>

namespace ado::postgres {

// Installs in the session's current schema what T-SQL text needs and PostgreSQL lacks, once per
// database (a version function marks what is installed; an advisory lock keeps two sessions
// from installing at once):
// - the collation tsql_ci (ICU, strength 2: case and trailing case differences ignored, accents
//   kept), which text columns are declared with and comparisons are rendered with, so that text
//   compares as under SQL Server's default collation and indexes on those columns stay usable;
// - the domains tsql_bit (smallint 0/1), tsql_tinyint (smallint 0..255), tsql_money
//   (numeric(19,4)) and tsql_smallmoney (numeric(10,4)), so that the catalogue reads the declared
//   T-SQL type back;
// - the functions charindex(find, within[, start]) (without regard to case), len(text) (without
//   trailing blanks), object_id(name) and tsql_identity() (the session's last identity value or
//   Null, where lastval() would fail), and the view sysobjects (tables, views, triggers and
//   procedures of the schema with SQL Server's xtype codes, names as declared).
// Throws ProviderError when the installation fails.
void InstallTsqlSupport(PGconn* connection);

}  // namespace ado::postgres
