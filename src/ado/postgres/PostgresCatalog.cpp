/*
 * Turns PostgreSQL's catalogue rows into T-SQL column descriptions. DeclaredType maps a column's
 * domain name or format_type text to a T-SQL type. PostgresCatalog::Read queries pg_attribute for
 * a table's live columns in order and builds each column's name, type, identity flag and NOT NULL
 * flag from them.
 */
#include "ado/postgres/PostgresCatalog.h"

#include "automation/NoCase.h"

namespace ado::postgres {

using Base = tsql::SqlType::Base;

std::optional<tsql::SqlType> DeclaredType(std::string_view typeName, std::string_view formatted) {
    if (typeName == "tsql_bit") return tsql::SqlType::Parse("bit");
    if (typeName == "tsql_tinyint") return tsql::SqlType::Parse("tinyint");
    if (typeName == "tsql_money") return tsql::SqlType::Parse("money");
    if (typeName == "tsql_smallmoney") return tsql::SqlType::Parse("smallmoney");
    // These domains give no declared type, so the column gets none.
    if (typeName == "tsql_nvarchar" || typeName == "tsql_nchar") return std::nullopt;
    struct Form {
        std::string_view prefix;
        std::string_view tsql;
    };
    // Matched by prefix in this order, so longer forms come first: "character varying(20)" must
    // meet varchar before "character", and "timestamp(0) without time zone" meets smalldatetime
    // before "timestamp"; "timestamp(3) ..." falls to datetime.
    static constexpr Form kForms[] = {
        {"character varying", "varchar"},
        {"character", "char"},
        {"timestamp(0)", "smalldatetime"},
        {"timestamp", "datetime"},
        {"integer", "int"},
        {"smallint", "smallint"},
        {"bigint", "bigint"},
        {"numeric", "numeric"},
        {"double precision", "float"},
        {"real", "real"},
        {"text", "text"},
        {"bytea", "varbinary(max)"},
        {"boolean", "bit"},
        {"uuid", "uniqueidentifier"},
        {"date", "datetime"},
    };
    for (const Form& f : kForms) {
        if (!formatted.starts_with(f.prefix)) continue;
        std::string rest(formatted.substr(f.prefix.size()));
        // Keeps the length or precision up to the closing parenthesis: "numeric(10,2)" gives
        // numeric(10,2), bare "numeric" gives numeric(38,10), bare "character varying" gives
        // varchar(max), and bare "character" falls through to plain char.
        if (f.tsql == "varchar" || f.tsql == "char" || f.tsql == "numeric") {
            if (rest.starts_with("("))
                return tsql::SqlType::Parse(std::string(f.tsql) + rest.substr(0, rest.find(')') + 1));
            if (f.tsql == "varchar") return tsql::SqlType::Parse("varchar(max)");
            if (f.tsql == "numeric") return tsql::SqlType::Parse("numeric(38,10)");
        }
        return tsql::SqlType::Parse(f.tsql);
    }
    return std::nullopt;
}

std::optional<std::vector<tsql::CatalogColumn>> PostgresCatalog::Read(const std::string& table) const {
    static constexpr const char* kQuery =
        "SELECT a.attname, coalesce(col_description(a.attrelid, a.attnum), ''), t.typname, "
        "format_type(a.atttypid, a.atttypmod), a.attnotnull, a.attidentity <> '' "
        "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
        "WHERE a.attrelid = to_regclass(quote_ident($1)) AND a.attnum > 0 AND NOT a.attisdropped "
        "ORDER BY a.attnum";
    const char* values[] = {table.c_str()};
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(
        PQexecParams(connection_, kQuery, 1, nullptr, values, nullptr, nullptr, 0), PQclear);
    // An unknown table makes to_regclass give null and so no rows; that case and a failed query
    // both yield no columns.
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) == 0) return std::nullopt;
    std::vector<tsql::CatalogColumn> columns;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        tsql::CatalogColumn c;
        const std::string name = PQgetvalue(result.get(), row, 0);
        const std::string spelled = PQgetvalue(result.get(), row, 1);
        // The comment wins only when it spells the same name: attname "customerid" with comment
        // "CustomerID" gives "CustomerID", while an unrelated comment is ignored.
        c.name = automation::EqualsNoCase(spelled, name) ? spelled : name;
        c.type = DeclaredType(PQgetvalue(result.get(), row, 2), PQgetvalue(result.get(), row, 3));
        // libpq returns booleans as the text "t" or "f"; a column of no known type keeps no
        // identity flag.
        if (c.type && PQgetvalue(result.get(), row, 5)[0] == 't') c.type->identity = true;
        c.notNull = PQgetvalue(result.get(), row, 4)[0] == 't';
        columns.push_back(std::move(c));
    }
    return columns;
}

}  // namespace ado::postgres
