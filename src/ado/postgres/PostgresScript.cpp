/*
 * Runs one-off work against a PostgreSQL database outside any ADO connection. Each call opens its
 * own session from the connection string, which installs the T-SQL support objects first, and
 * closes it on return.
 */
#include "ado/postgres/PostgresScript.h"

#include <memory>
#include <string>

#include "ado/postgres/PostgresError.h"
#include "ado/postgres/PostgresProvider.h"
#include "automation/NoCase.h"

namespace ado::postgres {
namespace {

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

Result Exec(PGconn* connection, const std::string& sql) {
    Result result(PQexec(connection, sql.c_str()), PQclear);
    const auto status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw PostgresFailure(result.get(), connection);
    return result;
}

}  // namespace

void RunScript(const ConnectionString& connectString, std::string_view sql) {
    PostgresSession session(PostgresProvider::TargetOf(connectString));
    PGconn* connection = session.Handle();
    // Replaces libpq's default of printing notices to stderr with a processor that drops them.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    // An explicit BEGIN makes the script's many statements, sent in one PQexec, commit or roll
    // back together.
    Exec(connection, "BEGIN");
    try {
        Exec(connection, std::string(sql));
        session.SchemaChanged();
        session.Commit();
    } catch (...) {
        // Rollback is noexcept, so the error rethrown is the script's own.
        session.Rollback();
        throw;
    }
}

bool HasTable(const ConnectionString& connectString, std::string_view table) {
    PostgresSession session(PostgresProvider::TargetOf(connectString));
    // Lower-cased because unquoted names are stored in lower case and quote_ident keeps the case
    // it is given.
    const std::string name = automation::LowerAscii(table);
    const char* values[] = {name.c_str()};
    Result result(PQexecParams(session.Handle(), "SELECT to_regclass(quote_ident($1)) IS NOT NULL", 1,
                               nullptr, values, nullptr, nullptr, 0),
                  PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw PostgresFailure(result.get(), session.Handle());
    return PQgetvalue(result.get(), 0, 0)[0] == 't';
}

std::string Describe(const ConnectionString& connectString) {
    return PostgresProvider::TargetOf(connectString).described;
}

}  // namespace ado::postgres
