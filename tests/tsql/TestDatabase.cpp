/*
 * Runs translated T-SQL batches against an in-memory SQLite database for tests. Run translates the
 * text against this database's own catalogue and checks the parameter count. RunSteps then walks
 * the program's steps, handing each SQL step to RunSql, which binds values by the step's parameter
 * offset and renders rows as tagged text through Cell. Row-returning steps become results, while
 * other non-schema steps add to the change count. Script calls and steps flagged as schema changes
 * move the catalogue version on, so later translations see the new columns.
 */
#include "TestDatabase.h"

#include <cstdio>

#include "ado/sqlite/TsqlFunctions.h"
#include "ado/tsql/SqlType.h"
#include "ado/tsql/Translator.h"

namespace tsql::test {
namespace {

// Renders one column so that its storage class shows: integers bare, floats always with a '.' or
// exponent, text in single quotes, blobs as x'..' hex and NULL as the bare word.
std::string Cell(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
        case SQLITE_NULL:
            return "NULL";
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_column_int64(s, i));
        case SQLITE_FLOAT: {
            char text[64];
            std::snprintf(text, sizeof text, "%.15g", sqlite3_column_double(s, i));
            std::string t = text;
            // %.15g drops a trailing fraction, so 2.0 prints as "2"; appending ".0" gives "2.0",
            // which cannot be mistaken for the integer 2.
            if (t.find_first_of(".e") == std::string::npos) t += ".0";
            return t;
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, i));
            std::string hex = "x'";
            char two[3];
            // Each byte becomes two lowercase hex digits, so the result is twice the blob's length
            // plus the x'' wrapper.
            for (int k = 0; k < sqlite3_column_bytes(s, i); ++k) {
                std::snprintf(two, sizeof two, "%02x", bytes[k]);
                hex += two;
            }
            return hex + "'";
        }
        default:
            // Only SQLITE_TEXT reaches here; its value is wrapped in single quotes.
            return "'" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i))) + "'";
    }
}

// The message joins the connection's last error with the statement text.
[[noreturn]] void Fail(sqlite3* db, std::string_view sql) {
    throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + std::string(sql));
}

}  // namespace

std::optional<std::vector<CatalogColumn>> TestDatabase::PragmaCatalog::Columns(std::string_view table) const {
    std::string sql = "PRAGMA table_info('" + std::string(table) + "')";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return std::nullopt;
    std::vector<CatalogColumn> columns;
    while (sqlite3_step(s) == SQLITE_ROW) {
        CatalogColumn c;
        c.name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        // A column declared without a type has a NULL type cell, and then c.type keeps its
        // default.
        if (const auto* type = sqlite3_column_text(s, 2))
            c.type = SqlType::Parse(reinterpret_cast<const char*>(type));
        c.notNull = sqlite3_column_int(s, 3) != 0;
        columns.push_back(std::move(c));
    }
    sqlite3_finalize(s);
    if (columns.empty()) return std::nullopt;
    return columns;
}

TestDatabase::TestDatabase() {
    sqlite3_open(":memory:", &db_);
    ado::sqlite::RegisterTsqlFunctions(db_);
    // The catalogue is rebuilt here because the member initializer could only give it a null
    // handle before db_ was opened.
    catalog_ = PragmaCatalog(db_);
}

TestDatabase::~TestDatabase() {
    sqlite3_close(db_);
}

void TestDatabase::Script(std::string_view sql) {
    std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + text);
    }
    // The script may have created or altered tables, so the version moves on regardless of what
    // the text did, and translations keyed on the old version are redone.
    catalog_.Changed();
}

std::vector<std::vector<std::string>> TestDatabase::Rows(std::string_view sql) {
    sqlite3_stmt* s = nullptr;
    // Passing the view's size means sql need not be null-terminated; only its first statement is
    // prepared.
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &s, nullptr) != SQLITE_OK)
        Fail(db_, sql);
    std::vector<std::vector<std::string>> rows;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(s); ++i) row.push_back(Cell(s, i));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    // rc holds the code that ended the loop, and anything but SQLITE_DONE is an error raised
    // partway through the rows.
    if (rc != SQLITE_DONE) Fail(db_, sql);
    return rows;
}

void TestDatabase::RunSql(const SqlStep& step, const std::vector<Value>& values,
                          std::vector<Result>& results) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, step.text.c_str(), -1, &s, nullptr) != SQLITE_OK) Fail(db_, step.text);
    // SQLite parameters are 1-based, and mark k takes values[firstParam + k - 1]; with firstParam
    // 2 and paramCount 2, values[2] and values[3] are bound. at() throws if the values run short.
    for (int k = 1; k <= step.paramCount; ++k) {
        const Value& v = values.at(static_cast<std::size_t>(step.firstParam + k - 1));
        if (const auto* i = std::get_if<long long>(&v))
            sqlite3_bind_int64(s, k, *i);
        else if (const auto* d = std::get_if<double>(&v))
            sqlite3_bind_double(s, k, *d);
        else if (const auto* t = std::get_if<std::string>(&v))
            sqlite3_bind_text(s, k, t->c_str(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(s, k);
    }
    Result result;
    // Names are taken from the prepared statement before stepping, so a query with no rows still
    // reports them.
    for (int i = 0; i < sqlite3_column_count(s); ++i) result.names.push_back(sqlite3_column_name(s, i));
    result.columns = step.columns;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(s); ++i) row.push_back(Cell(s, i));
        result.rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) Fail(db_, step.text);
    // A step adds to changes_ only when it neither returns rows nor changes the schema.
    if (step.returnsRows)
        results.push_back(std::move(result));
    else if (!step.changesSchema)
        changes_ += sqlite3_changes(db_);
    if (step.changesSchema) catalog_.Changed();
}

void TestDatabase::RunSteps(const Steps& steps, const std::vector<Value>& values,
                            std::vector<Result>& results) {
    // Steps run in order with no transaction, so a RaiseErrorStep throws Raised and leaves the
    // effects of earlier steps in place.
    for (const Step& step : steps) {
        if (const auto* sql = std::get_if<SqlStep>(&step.action)) {
            RunSql(*sql, values, results);
        } else if (const auto* raise = std::get_if<RaiseErrorStep>(&step.action)) {
            throw Raised(raise->message);
        } else if (std::holds_alternative<IdentityStep>(step.action)) {
            // Answers a one-row result that holds the last inserted rowid under the step's column.
            Result r;
            r.columns = {std::get<IdentityStep>(step.action).column};
            r.rows = {{std::to_string(sqlite3_last_insert_rowid(db_))}};
            results.push_back(std::move(r));
        } else if (const auto* branch = std::get_if<IfStep>(&step.action)) {
            std::vector<Result> condition;
            RunSql(branch->condition, values, condition);
            // The condition must yield at least one row and column, and the then branch is taken
            // only when the first cell renders exactly "1"; a float 1.0 renders "1.0" and text
            // renders '1', so either goes to the else branch.
            bool holds = condition.at(0).rows.at(0).at(0) == "1";
            RunSteps(holds ? branch->thenSteps : branch->elseSteps, values, results);
        } else if (std::holds_alternative<AlterColumnStep>(step.action)) {
            throw std::runtime_error("ALTER COLUMN needs the provider's table rebuild");
        }
        // SetIsolationStep: nothing to do on one connection.
    }
}

std::vector<TestDatabase::Result> TestDatabase::Run(std::string_view tsql, const std::vector<Value>& values) {
    auto program = Translator::Translate(tsql, Dialect::SQLite, catalog_);
    if (values.size() != static_cast<std::size_t>(program->paramCount))
        throw std::runtime_error("the batch has " + std::to_string(program->paramCount) + " parameters");
    std::vector<Result> results;
    // The counter is reset on each batch, so Changes() reports only the latest Run.
    changes_ = 0;
    RunSteps(program->steps, values, results);
    return results;
}

TestDatabase::Result TestDatabase::Query(std::string_view tsql, const std::vector<Value>& values) {
    auto results = Run(tsql, values);
    // Zero result sets or several both throw.
    if (results.size() != 1)
        throw std::runtime_error("expected one result, got " + std::to_string(results.size()));
    return results.front();
}

}  // namespace tsql::test
