/*
 * Turns ADO-style connection string keys into libpq keywords and checks the numeric ones. From
 * every key but the password it builds both a description for messages and a key that names the
 * target for the shared schema state.
 */
#include "ado/postgres/PostgresProvider.h"

#include <charconv>

#include "ado/postgres/PostgresError.h"
#include "automation/ComError.h"

namespace ado::postgres {
namespace {

struct Key {
    const char* libpq;
    const char* shown;  // the name in the description; null: never shown
    std::initializer_list<const char*> names;
};

const Key kKeys[] = {
    {"host", "Host", {"host", "server", "data source"}},
    {"port", "Port", {"port"}},
    {"dbname", "Database", {"database", "initial catalog"}},
    {"user", "User ID", {"user id", "uid", "user"}},
    {"password", nullptr, {"password", "pwd"}},
    {"connect_timeout", "Connect Timeout", {"connect timeout"}},
};

}  // namespace

ConnectTarget PostgresProvider::TargetOf(const ConnectionString& connectString) {
    ConnectTarget target;
    for (const Key& key : kKeys) {
        std::optional<std::string> value;
        // Aliases are tried in list order and the first one present wins: with "Server=a;Host=b"
        // the value is b, since "host" is looked up before "server".
        for (const char* name : key.names)
            if (!value) value = connectString.Find(name);
        if (!value) continue;
        if (std::string_view(key.libpq) == "port" || std::string_view(key.libpq) == "connect_timeout") {
            int n = 0;
            auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
            // The whole value must be decimal digits: "5432" passes, while "5432x", "+5" and "-1"
            // throw.
            if (ec != std::errc{} || end != value->data() + value->size() || n < 0) {
                throw ProviderError(ErrorInfo{
                    automation::E_FAIL, std::string(kErrorSource),
                    std::string(key.shown) + " must be a whole number, not '" + *value + "'.", 0, "08001"});
            }
        }
        target.keywords.emplace_back(key.libpq, *value);
        // The password has no shown name, so it reaches only libpq's keywords, never the
        // description or the key; sessions that differ only in password get the same key.
        if (key.shown) {
            if (!target.described.empty()) target.described += ';';
            target.described += std::string(key.shown) + "=" + *value;
            target.key += std::string(key.libpq) + "=" + *value + ";";
        }
    }
    // The output follows the order of kKeys, not the order of the connection string.
    if (target.described.empty()) target.described = "the default PostgreSQL server";
    return target;
}

std::unique_ptr<Session> PostgresProvider::Open(const ConnectionString& connectString) {
    return std::make_unique<PostgresSession>(TargetOf(connectString));
}

}  // namespace ado::postgres
