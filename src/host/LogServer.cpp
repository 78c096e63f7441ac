/*
 * Writes one t_Log row per WriteLog call. The database and user come from the caller's descriptor,
 * and the row is stamped with the local time. WriteLog is exposed by name through a dispatch table
 * built once per process.
 */
#include "host/LogServer.h"

#include <ctime>

#include "host/CallerDescriptor.h"
#include "host/SuiteDatabase.h"

namespace host {
namespace {

using automation::Args;
using automation::Variant;

constexpr const char* kSource = "QAVBase.LogServer";

// The local time, to the second.
automation::Date Now() {
    // localtime_r fills a caller-owned struct, so concurrent calls do not share the static buffer
    // that localtime uses. value() raises if FromParts yields nothing.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return automation::Date::FromParts({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                        local.tm_min, local.tm_sec})
        .value();
}

}  // namespace

bool LogServer::WriteLog(std::string_view descriptor, std::string_view code, std::int32_t kind,
                         std::string_view text, std::string_view machineName, std::string_view ipAddress) {
    // A bad descriptor raises E_INVALIDARG under QAVBase.LogServer before any database is opened.
    const CallerDescriptor caller = CallerDescriptor::Parse(descriptor, kSource);
    SuiteDatabase db(caller.ConnectString, kSource);
    // Placeholders keep the caller's texts out of the SQL text. The values follow the column
    // order, and a UserID that does not convert to a number is written as 0.
    db.Execute(
        "INSERT INTO t_Log (FDate, FUserID, FUserName, FFunctionID, FKind, FDescription, FMachineName, FIP) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {Variant(Now()), Variant(caller.NumericUserID().value_or(0)), Variant(caller.UserName), Variant(code),
         Variant(kind), Variant(text), Variant(machineName), Variant(ipAddress)});
    // The answer is always true; failures surface only as exceptions.
    return true;
}

const automation::DispatchTable& LogServer::Dispatch() const {
    static const automation::DispatchTable table = [] {
        using Self = LogServer;
        automation::DispatchTable t;
        t.Method<Self>(
            "WriteLog",
            {{"PropsString"},
             {"Code", true},
             {"Kind", true},
             {"Text", true},
             {"MachineName", true, true, Variant("")},
             {"IP", true, true, Variant("")}},
            [](Self& self, Args& a) {
                // Arguments are read by position, 0 to 5, in the order they are declared above.
                return Variant(self.WriteLog(automation::ArgString(a, 0), automation::ArgString(a, 1),
                                             automation::ArgInt32(a, 2), automation::ArgString(a, 3),
                                             automation::ArgString(a, 4), automation::ArgString(a, 5)));
            });
        return t;
    }();
    return table;
}

}  // namespace host
