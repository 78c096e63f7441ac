#pragma once
#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ado/SessionCatalog.h"
#include "ado/tsql/Catalog.h"

namespace ado::postgres {

// The catalogue of one PostgreSQL session: the columns of a table or view of the session's
// current schema from pg_attribute, with the T-SQL type that the column was declared with (read
// back from PostgreSQL's type: the tsql_* domains give bit, tinyint, money and smallmoney,
// timestamp(0) smalldatetime, character varying(n) varchar(n) ...) and its declared spelling
// (names are stored in lower case; a column comment keeps the spelling when it differs). The
// sessions of one connection string share the committed schema's version and columns (the
// shared state is the one the SQLite catalogue uses, keyed by the connection string); an
// uncommitted schema change gives the session a version of its own. Used by its session's
// thread only.
class PostgresCatalog final : public SessionCatalog {
  public:
    PostgresCatalog(PGconn* connection, std::shared_ptr<SharedSchema> shared)
        : SessionCatalog(std::move(shared)), connection_(connection) {}

  private:
    std::optional<std::vector<tsql::CatalogColumn>> Read(const std::string& table) const override;

    PGconn* connection_;
};

// The T-SQL type of a column from PostgreSQL's description of it: the name of its type
// (pg_type.typname, which names the domain) and format_type's text.
std::optional<tsql::SqlType> DeclaredType(std::string_view typeName, std::string_view formatted);

}  // namespace ado::postgres
