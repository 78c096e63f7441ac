/*
 * Installs the T-SQL support objects into a PostgreSQL database once per support version.
 * InstallTsqlSupport first checks the installed version outside any transaction. Only when that
 * version is behind does it open a transaction, take a transaction-level advisory lock, check
 * again, run the kSupport script and replace the version function. Run turns any failed statement
 * into a ProviderError after rolling back, so the connection is never left in an aborted
 * transaction.
 */
#include "ado/postgres/TsqlSupport.h"

#include <memory>
#include <string>

#include "ado/postgres/PostgresError.h"

namespace ado::postgres {
namespace {

// Raise when anything below changes, so that databases installed before get the new form.
constexpr int kSupportVersion = 3;

// The script can run again over an earlier installation: the collation uses IF NOT EXISTS, each
// domain swallows duplicate_object inside a DO block, and the functions and view use CREATE OR
// REPLACE. charindex maps the position it finds in the substring back to the whole text:
// charindex('b', 'abcb', 3) searches 'cb', finds p = 2 and returns 2 + 3 - 1 = 4. tsql_object_name
// turns '[dbo].[Orders]' into 'orders'. In sysobjects, procedures are functions named with the
// prefix sp_, where the underscore is literal because of ESCAPE '!'.
constexpr const char* kSupport = R"sql(
CREATE COLLATION IF NOT EXISTS tsql_ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
DO $do$ BEGIN
  CREATE DOMAIN tsql_bit AS smallint CHECK (VALUE IN (0, 1));
EXCEPTION WHEN duplicate_object THEN NULL; END $do$;
DO $do$ BEGIN
  CREATE DOMAIN tsql_tinyint AS smallint CHECK (VALUE BETWEEN 0 AND 255);
EXCEPTION WHEN duplicate_object THEN NULL; END $do$;
DO $do$ BEGIN
  CREATE DOMAIN tsql_money AS numeric(19, 4);
EXCEPTION WHEN duplicate_object THEN NULL; END $do$;
DO $do$ BEGIN
  CREATE DOMAIN tsql_smallmoney AS numeric(10, 4);
EXCEPTION WHEN duplicate_object THEN NULL; END $do$;

CREATE OR REPLACE FUNCTION charindex(find text, within text, start integer DEFAULT 1) RETURNS integer
LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE
    WHEN find IS NULL OR within IS NULL THEN NULL
    WHEN find = '' THEN 0
    ELSE (SELECT CASE WHEN p = 0 THEN 0 ELSE p + s - 1 END
          FROM (SELECT greatest(coalesce(start, 1), 1) AS s) AS b,
               LATERAL (SELECT strpos(lower(substr(within, b.s)) COLLATE "default", lower(find)) AS p) AS q)
  END
$f$;

CREATE OR REPLACE FUNCTION len(value text) RETURNS integer
LANGUAGE sql IMMUTABLE AS $f$ SELECT length(rtrim(value, ' ')) $f$;

CREATE OR REPLACE FUNCTION tsql_identity() RETURNS bigint
LANGUAGE plpgsql VOLATILE AS $f$
BEGIN
  RETURN lastval();
EXCEPTION WHEN object_not_in_prerequisite_state THEN
  RETURN NULL;
END
$f$;

CREATE OR REPLACE FUNCTION tsql_object_name(value text) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$
  SELECT lower(regexp_replace(regexp_replace(value, '^.*\.', ''), '[][""]', '', 'g'))
$f$;

CREATE OR REPLACE VIEW sysobjects AS
  SELECT c.oid::integer AS id,
         coalesce(obj_description(c.oid, 'pg_class'), c.relname::text)::varchar(128) COLLATE tsql_ci AS name,
         (CASE c.relkind WHEN 'v' THEN 'V' ELSE 'U' END)::char(2) COLLATE tsql_ci AS xtype,
         (CASE c.relkind WHEN 'v' THEN 'V' ELSE 'U' END)::char(2) COLLATE tsql_ci AS type,
         0 AS parent_obj
  FROM pg_class c
  WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'v', 'p')
    AND c.relname <> 'sysobjects'
  UNION ALL
  SELECT t.oid::integer, coalesce(obj_description(t.oid, 'pg_trigger'), t.tgname::text)::varchar(128) COLLATE tsql_ci,
         'TR', 'TR', t.tgrelid::integer
  FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid
  WHERE NOT t.tgisinternal AND c.relnamespace = current_schema()::regnamespace
  UNION ALL
  SELECT p.oid::integer, coalesce(obj_description(p.oid, 'pg_proc'), p.proname::text)::varchar(128) COLLATE tsql_ci,
         'P', 'P', 0
  FROM pg_proc p
  WHERE p.pronamespace = current_schema()::regnamespace AND p.proname LIKE 'sp!_%' ESCAPE '!';

CREATE OR REPLACE FUNCTION object_id(name text) RETURNS integer
LANGUAGE sql STABLE AS $f$
  SELECT c.oid::integer FROM pg_class c
  WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'v', 'p')
    AND c.relname = tsql_object_name(name)
$f$;
)sql";

// Owns each PGresult so that it is cleared on every path, including throws.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The error is built from the failed result before ROLLBACK runs, and the ROLLBACK's own result is
// freed at once through the temporary. Outside a transaction, PostgreSQL only warns on ROLLBACK.
Result Run(PGconn* connection, const std::string& sql) {
    Result result(PQexec(connection, sql.c_str()));
    const auto status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        ProviderError failure = PostgresFailure(result.get(), connection);
        Result(PQexec(connection, "ROLLBACK"));
        throw failure;
    }
    return result;
}

int InstalledVersion(PGconn* connection) {
    // to_regprocedure yields NULL instead of failing when the function does not exist, so this
    // query also works on a database that has never been installed; a result of 0 then means
    // nothing is installed.
    Result result = Run(connection,
                        "SELECT CASE WHEN to_regprocedure('tsql_support_version()') IS NULL THEN 0 "
                        "ELSE 1 END");
    if (PQgetvalue(result.get(), 0, 0)[0] == '0') return 0;
    result = Run(connection, "SELECT tsql_support_version()");
    return std::stoi(PQgetvalue(result.get(), 0, 0));
}

}  // namespace

void InstallTsqlSupport(PGconn* connection) {
    // This unlocked check keeps the usual path, with support already installed, free of any
    // transaction or lock.
    if (InstalledVersion(connection) >= kSupportVersion) return;
    Run(connection, "BEGIN");
    // hashtext of one fixed name gives every session the same lock key, and the lock is released
    // at COMMIT. Checking again under the lock lets a session that waited while another session
    // installed see the new version and skip the script.
    Run(connection, "SELECT pg_advisory_xact_lock(hashtext('tsql_support'))");
    if (InstalledVersion(connection) < kSupportVersion) {
        Run(connection, kSupport);
        Run(connection,
            "CREATE OR REPLACE FUNCTION tsql_support_version() RETURNS integer LANGUAGE sql "
            "IMMUTABLE AS $f$ SELECT " +
                std::to_string(kSupportVersion) + " $f$");
    }
    Run(connection, "COMMIT");
}

}  // namespace ado::postgres
