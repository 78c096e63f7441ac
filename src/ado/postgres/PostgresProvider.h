#pragma once
#include "ado/Provider.h"
#include "ado/postgres/PostgresSession.h"

namespace ado::postgres {

// The PostgreSQL provider, `Provider=PostgreSQL`, through libpq. Connection string keys: `Host`
// (or `Server`, `Data Source`; default localhost), `Port` (5432), `Database` (or
// `Initial Catalog`), `User ID` (or `UID`), `Password` (or `PWD`) and `Connect Timeout` in
// seconds. The password goes to libpq only: no message, property or log line shows it.
// Stateless; any thread.
class PostgresProvider final : public Provider {
  public:
    std::string_view Name() const override { return "PostgreSQL"; }
    std::unique_ptr<Session> Open(const ConnectionString& connectString) override;

    // libpq's keywords for a connection string, and its description without the password.
    static ConnectTarget TargetOf(const ConnectionString& connectString);
};

}  // namespace ado::postgres
