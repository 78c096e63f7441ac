/*
 * Builds the provider errors for PostgreSQL failures. The server's message is trimmed, joined with
 * its detail and masked, and the SQLSTATE is looked up in a fixed table for the matching native
 * error number.
 */
#include "ado/postgres/PostgresError.h"

#include <string>

#include "ado/PasswordMask.h"
#include "automation/ComError.h"

namespace ado::postgres {
namespace {

// Drops the trailing newline and spaces that libpq messages end with; null gives an empty string.
std::string Trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

int NativeErrorOf(std::string_view sqlState) {
    struct Entry {
        std::string_view state;
        int native;
    };
    static constexpr Entry kEntries[] = {
        {"23505", 2627},  {"23503", 547},  {"23502", 515},  {"23514", 547},  {"22001", 8152},
        {"22012", 8134},  {"40P01", 1205}, {"42P01", 208},  {"42703", 207},  {"42883", 195},
        {"42601", 102},   {"22003", 8115}, {"22P02", 245},  {"22007", 241},  {"22008", 242},
        {"P0001", 50000}, {"55P03", 1222}, {"40001", 1205}, {"42P07", 2714},
    };
    // A linear scan: "23505" gives 2627, and a state not in the table gives 0.
    for (const Entry& e : kEntries)
        if (e.state == sqlState) return e.native;
    return 0;
}

ProviderError PostgresFailure(const PGresult* result, const PGconn* connection) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = result ? Trimmed(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) : "";
    // Without a result or a primary message, the connection's last message stands in.
    if (message.empty()) message = Trimmed(PQerrorMessage(connection));
    if (result) {
        if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL)) {
            message += " (";
            message += Trimmed(detail);
            message += ")";
        }
    }
    // A missing SQLSTATE is reported as "08006", which is not in the table and so gives native
    // error 0.
    const std::string sqlState = state ? state : "08006";
    return ProviderError(ErrorInfo{automation::E_FAIL, std::string(kErrorSource), MaskPasswords(message),
                                   NativeErrorOf(sqlState), sqlState});
}

ProviderError PostgresFailure(const PGconn* connection, std::string_view context) {
    // A null connection has no message to read, so fixed text is used; the context "Cannot connect
    // to Host=db" gives "Cannot connect to Host=db: <message>".
    std::string message = connection ? Trimmed(PQerrorMessage(connection)) : "out of memory";
    if (!context.empty()) message = std::string(context) + ": " + message;
    return ProviderError(
        ErrorInfo{automation::E_FAIL, std::string(kErrorSource), MaskPasswords(message), 0, "08001"});
}

}  // namespace ado::postgres
