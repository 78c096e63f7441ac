/*
 * Implements the PostgreSQL session over one libpq connection. SteppedSession's steps arrive as
 * RunSql and RunCondition, which go through Run, a per-connection cache of prepared statements,
 * and each statement is wrapped in a savepoint while a transaction is open. ReadRows turns results
 * into ResultSets. Procedure calls first look for a function of the current schema, then the C++
 * registry. Commit and Rollback keep the catalogue informed.
 */
#include "ado/postgres/PostgresSession.h"

#include <algorithm>
#include <cstdio>

#include "ado/FieldTypes.h"
#include "ado/StoredProcedures.h"
#include "ado/postgres/PostgresError.h"
#include "ado/postgres/PostgresValues.h"
#include "ado/postgres/TsqlSupport.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"

namespace ado::postgres {

using automation::Variant;

namespace {

bool Succeeded(const PGresult* result) {
    const auto status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Empty when there is no result or it carries no SQLSTATE, which matches no state checked.
std::string SqlStateOf(const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}

// The scalar function groups that PostgreSQL 15 (with the T-SQL support functions) offers, as
// the ODBC bit masks of "Numeric Functions", "String Functions", "System Functions" and
// "Time/Date Functions": every numeric function of the list; concat, left, ltrim, length,
// locate (strpos), lower, repeat, replace, right, rtrim, substring, upper, ascii, chr, space
// (repeat); ifnull (coalesce); and the date parts and arithmetic.
constexpr std::int32_t kNumericFunctions = 0xFFFFFF;
constexpr std::int32_t kStringFunctions = 0x1 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 |
                                          0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x40000;
constexpr std::int32_t kSystemFunctions = 0x4;
constexpr std::int32_t kDateFunctions =
    0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000;

}  // namespace

std::unique_ptr<PGconn, PostgresSession::ConnectionDeleter> PostgresSession::Connect(
    const ConnectTarget& target) {
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : target.keywords) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    // Appended after the target's keywords. Both arrays end with null, as PQconnectdbParams
    // requires, and expand_dbname 0 keeps a value from being read as a connection string.
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    keys.push_back("options");
    // DateStyle ISO,YMD returns dates as YYYY-MM-DD, and extra_float_digits=3 sends floats at full
    // precision.
    values.push_back("-c DateStyle=ISO,YMD -c extra_float_digits=3");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    std::unique_ptr<PGconn, ConnectionDeleter> connection(PQconnectdbParams(keys.data(), values.data(), 0));
    // A null connection means libpq could not allocate one; both cases throw with the target's
    // description, which holds no password.
    if (!connection || PQstatus(connection.get()) != CONNECTION_OK)
        throw PostgresFailure(connection.get(), "Cannot connect to " + target.described);
    return connection;
}

// catalog_ takes connection_'s handle, so connection_ must be declared before it; the shared state
// is keyed by "postgresql:" plus the target key, so sessions to the same host, port, database,
// user and timeout share it.
PostgresSession::PostgresSession(const ConnectTarget& target)
    : connection_(Connect(target)),
      catalog_(connection_.get(), SharedSchema::For("postgresql:" + target.key)),
      described_(target.described) {
    InstallTsqlSupport(connection_.get());
}

PostgresSession::~PostgresSession() = default;

std::string_view PostgresSession::ErrorSource() const {
    return kErrorSource;
}

PostgresSession::Result PostgresSession::Exec(const std::string& sql) {
    Result result(PQexec(connection_.get(), sql.c_str()));
    if (!Succeeded(result.get())) throw PostgresFailure(result.get(), connection_.get());
    return result;
}

// Values travel as text with no stated types, so the server infers each parameter's type; a null
// pointer sends SQL NULL. The pointers point into texts, which must outlive every attempt below.
PostgresSession::Result PostgresSession::Run(const std::string& text, std::span<const Variant> values) {
    std::vector<std::optional<std::string>> texts;
    texts.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        texts.push_back(ParameterText(values[i], static_cast<int>(i) + 1));
    std::vector<const char*> pointers;
    pointers.reserve(texts.size());
    for (const auto& t : texts) pointers.push_back(t ? t->c_str() : nullptr);
    const int count = static_cast<int>(pointers.size());

    for (int attempt = 0;; ++attempt) {
        // Each distinct text is prepared once per connection under a name tsql1, tsql2, ... and
        // reused from then on.
        auto it = prepared_.find(text);
        if (it == prepared_.end()) {
            std::string name = "tsql" + std::to_string(++preparedCount_);
            Result prepared(PQprepare(connection_.get(), name.c_str(), text.c_str(), 0, nullptr));
            if (!Succeeded(prepared.get())) throw PostgresFailure(prepared.get(), connection_.get());
            it = prepared_.emplace(text, std::move(name)).first;
        }
        Result result(PQexecPrepared(connection_.get(), it->second.c_str(), count, pointers.data(), nullptr,
                                     nullptr, 0));
        if (Succeeded(result.get())) return result;
        // Another session changed a table this statement reads: prepare it again once, when no
        // transaction of ours was spoiled by the failure.
        if (attempt == 0 && SqlStateOf(result.get()) == "0A000" && !InTransaction()) {
            // Dropped and forgotten, so the next pass prepares the text again under a new name.
            Exec("DEALLOCATE " + it->second);
            prepared_.erase(it);
            continue;
        }
        throw PostgresFailure(result.get(), connection_.get());
    }
}

bool PostgresSession::RunCondition(const tsql::SqlStep& condition, std::span<const Variant> values) {
    Result result = Run(condition.text, values);
    // Holds only when the first column reads exactly "1": no rows, "0", null (empty text) or "t"
    // all give false.
    return PQntuples(result.get()) > 0 && std::string_view(PQgetvalue(result.get(), 0, 0)) == "1";
}

void PostgresSession::SetIsolation(const tsql::SetIsolationStep& step) {
    // PostgreSQL reads committed data at both levels (it has no dirty reads).
    Exec(step.level == tsql::SetIsolationStep::Level::ReadUncommitted
             ? "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"
             : "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL READ COMMITTED");
}

// Always throws E_NOTIMPL; this step is not carried out here.
void PostgresSession::AlterColumn(const tsql::AlterColumnStep&) {
    throw ProviderError(ErrorInfo{automation::E_NOTIMPL, std::string(kErrorSource),
                                  "ALTER COLUMN reached the PostgreSQL provider untranslated.", 0, "HY000"});
}

void PostgresSession::RunSql(const tsql::SqlStep& step, std::span<const Variant> values, BatchResult& out) {
    // Inside a transaction a failed statement undoes only itself, as on SQL Server; PostgreSQL
    // would spoil the whole transaction.
    const bool guarded = InTransaction();
    // Outside a transaction each statement succeeds or fails alone, so no savepoint is taken.
    if (guarded) Exec("SAVEPOINT tsql_statement");
    Result result;
    try {
        result = Run(step.text, values);
    } catch (const ProviderError&) {
        if (guarded) Exec("ROLLBACK TO SAVEPOINT tsql_statement");
        throw;
    }
    if (guarded) Exec("RELEASE SAVEPOINT tsql_statement");
    // A schema change reports neither rows nor counts; the catalogue is told whether the change is
    // still uncommitted.
    if (step.changesSchema) {
        catalog_.SchemaChanged(InTransaction());
        return;
    }
    if (PQresultStatus(result.get()) == PGRES_TUPLES_OK &&
        (step.returnsRows || PQnfields(result.get()) > 0)) {
        out.Results.push_back(ReadRows(result.get(), step.columns));
        return;
    }
    const char* affected = PQcmdTuples(result.get());
    if (affected && *affected)
        out.RecordsAffected = std::max<std::int64_t>(out.RecordsAffected, 0) + std::stoll(affected);
}

std::shared_ptr<const ResultSet> PostgresSession::ReadRows(const PGresult* pg,
                                                           const std::vector<tsql::OutputColumn>& columns) {
    auto result = std::make_shared<ResultSet>();
    const int width = PQnfields(pg);
    const int rows = PQntuples(pg);
    // The translator's columns are used only with one entry per result column; otherwise the names
    // and types come from libpq's field name and type OID.
    const bool named = columns.size() == static_cast<std::size_t>(width);
    result->Columns.reserve(static_cast<std::size_t>(width));
    std::vector<bool> measured(static_cast<std::size_t>(width), false);
    for (int i = 0; i < width; ++i) {
        const auto k = static_cast<std::size_t>(i);
        std::string name = named ? columns[k].name : PQfname(pg, i);
        std::optional<tsql::SqlType> type = named ? columns[k].type : std::nullopt;
        if (!type) type = TypeOfOid(PQftype(pg, i), PQfmod(pg, i));
        // A column of unknown type, or of text without a declared length, starts at size 0 and is
        // measured after the values are read.
        if (!type || (type->IsText() && type->length < 0)) {
            measured[k] = true;  // text of no declared length: as long as its longest value
            result->Columns.push_back(TextColumn(std::move(name), 0));
        } else {
            result->Columns.push_back(ColumnOf(std::move(name), *type));
        }
    }
    result->Values.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
        for (int i = 0; i < width; ++i)
            result->Values.push_back(ReadValue(pg, row, i, result->Columns[static_cast<std::size_t>(i)]));
    for (int i = 0; i < width; ++i) {
        if (!measured[static_cast<std::size_t>(i)]) continue;
        // Starting at 1 keeps an all-empty or all-null column at size 1; PQgetlength counts bytes,
        // so UTF-8 text may measure longer than its characters.
        std::int32_t longest = 1;
        for (int row = 0; row < rows; ++row) longest = std::max(longest, PQgetlength(pg, row, i));
        result->Columns[static_cast<std::size_t>(i)].DefinedSize = longest;
    }
    return result;
}

Variant PostgresSession::LastIdentity() {
    Result result = Run("SELECT tsql_identity()", {});
    // Null when tsql_identity() returns null; otherwise the text is parsed as a 64-bit integer and
    // returned as a decimal.
    if (PQgetisnull(result.get(), 0, 0)) return Variant::Null();
    return Variant(automation::Decimal::FromInt64(std::stoll(PQgetvalue(result.get(), 0, 0))));
}

// A PL/pgSQL function of the schema called as a stored procedure: the command's parameters
// (without the return value) give its input arguments in order. A function with OUT arguments
// writes them back to the output parameters by name (else in order); a function that returns one
// value gives the return value when the command has one; any other function's rows are the
// call's result.
bool PostgresSession::CallFunction(std::string_view name, std::vector<ProcedureParameter>& parameters,
                                   BatchResult& out) {
    // Only the first matching row is read. pronargs counts the input arguments, and proargmodes is
    // null (read as empty) when all arguments are input, else one letter per argument, with 'o'
    // for OUT and 'b' for INOUT.
    Result found =
        Run("SELECT pronargs, coalesce(array_to_string(proargmodes, ''), ''), proretset FROM pg_proc "
            "WHERE proname = $1 AND pronamespace = current_schema()::regnamespace",
            std::vector<Variant>{Variant(automation::LowerAscii(name))});
    if (PQntuples(found.get()) == 0) return false;
    const std::size_t inputs = std::stoul(PQgetvalue(found.get(), 0, 0));
    const std::string modes = PQgetvalue(found.get(), 0, 1);
    const bool hasOutputs = modes.find_first_of("ob") != std::string::npos;
    const bool returnsSet = PQgetvalue(found.get(), 0, 2)[0] == 't';

    std::string call = "SELECT * FROM \"" + automation::LowerAscii(name) + "\"(";
    std::vector<Variant> values;
    std::vector<ProcedureParameter*> outputs;
    ProcedureParameter* returnValue = nullptr;
    for (ProcedureParameter& p : parameters) {
        if (p.Direction == adParamReturnValue) {
            returnValue = &p;
            continue;
        }
        if (p.Direction == adParamOutput || p.Direction == adParamInputOutput) outputs.push_back(&p);
        // Parameters past the input count are not passed: with a return value, @a, @b and @c and
        // two inputs, the text is SELECT * FROM "name"($1, $2).
        if (values.size() < inputs) {
            values.push_back(p.Value);
            call += (values.size() > 1 ? ", $" : "$") + std::to_string(values.size());
        }
    }
    call += ")";
    const bool guarded = InTransaction();
    if (guarded) Exec("SAVEPOINT tsql_statement");
    Result result;
    try {
        result = Run(call, values);
    } catch (const ProviderError&) {
        if (guarded) Exec("ROLLBACK TO SAVEPOINT tsql_statement");
        throw;
    }
    if (guarded) Exec("RELEASE SAVEPOINT tsql_statement");
    auto rows = ReadRows(result.get(), {});
    if (hasOutputs) {
        // Outputs come from the first row: the column named like the parameter without its '@'
        // (case-insensitive, the last match winning), else the column at the parameter's position
        // among the outputs; a position past the last column leaves the value alone.
        for (std::size_t k = 0; k < outputs.size() && rows->RowCount() > 0; ++k) {
            ProcedureParameter& p = *outputs[k];
            std::string_view wanted = p.Name;
            if (wanted.starts_with('@')) wanted.remove_prefix(1);
            std::size_t column = k;
            for (std::size_t c = 0; c < rows->Columns.size(); ++c)
                if (!wanted.empty() && automation::EqualsNoCase(rows->Columns[c].Name, wanted)) column = c;
            if (column < rows->Columns.size()) p.Value = rows->At(0, column);
        }
        if (returnValue) returnValue->Value = Variant(std::int32_t{0});
    } else if (returnValue && !returnsSet && rows->Columns.size() == 1 && rows->RowCount() == 1) {
        returnValue->Value = rows->At(0, 0);
    } else {
        out.Results.push_back(std::move(rows));
        if (returnValue) returnValue->Value = Variant(std::int32_t{0});
    }
    return true;
}

BatchResult PostgresSession::CallProcedure(std::string_view name,
                                           std::vector<ProcedureParameter>& parameters) {
    BatchResult out;
    if (CallFunction(name, parameters, out)) return out;
    // Falls back to the C++ registry when the schema has no such function.
    return CallRegisteredProcedure(name, parameters);
}

void PostgresSession::Begin() {
    Exec("BEGIN");
}

void PostgresSession::Commit() {
    Exec("COMMIT");
    // Reached only after COMMIT succeeded, since Exec throws otherwise.
    catalog_.Committed();
}

void PostgresSession::Rollback() noexcept {
    // The ROLLBACK result is cleared unread so nothing throws, and the catalogue is told even when
    // no transaction was open.
    if (InTransaction()) PQclear(PQexec(connection_.get(), "ROLLBACK"));
    catalog_.RolledBack();
}

bool PostgresSession::InTransaction() const {
    const auto status = PQtransactionStatus(connection_.get());
    // A failed transaction (INERROR) still counts as open, so Rollback and the savepoint steps
    // handle it; a command in progress (ACTIVE) does not count.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void PostgresSession::SetCommandTimeout(std::int32_t seconds) {
    // Negative seconds become 0, which PostgreSQL takes as no timeout. The setting is sent only on
    // change, in milliseconds (30 gives 30000), and stored only after it succeeds.
    if (seconds < 0) seconds = 0;
    if (seconds == timeoutSeconds_) return;
    Exec("SET statement_timeout = " + std::to_string(static_cast<std::int64_t>(seconds) * 1000));
    timeoutSeconds_ = seconds;
}

bool PostgresSession::Reset() noexcept {
    // A broken connection cannot be reset. Otherwise the transaction is rolled back, and then the
    // isolation level, the sequence state and the timeout return to their defaults; any failure
    // gives false.
    if (PQstatus(connection_.get()) != CONNECTION_OK) return false;
    if (InTransaction()) Rollback();
    try {
        Exec("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL READ COMMITTED");
        Exec("DISCARD SEQUENCES");
        SetCommandTimeout(0);
    } catch (const ProviderError&) {
        return false;
    }
    return true;
}

std::vector<std::pair<std::string, Variant>> PostgresSession::Properties() {
    const int version = PQserverVersion(connection_.get());
    char text[32];
    // PQserverVersion gives major * 10000 + minor from PostgreSQL 10 on, so 150004 becomes
    // "15.00.0004".
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", version / 10000, 0, version % 10000);
    return {
        {"DBMS Name", Variant("PostgreSQL")},
        {"DBMS Version", Variant(std::string(text))},
        {"Provider Name", Variant(std::string(kErrorSource))},
        {"Data Source", Variant(described_)},
        {"Multiple Results", Variant(std::int32_t{1})},
        {"Like Escape Clause", Variant("Y")},
        {"Integrity Enhancement Facility", Variant(true)},
        {"Numeric Functions", Variant(kNumericFunctions)},
        {"String Functions", Variant(kStringFunctions)},
        {"System Functions", Variant(kSystemFunctions)},
        {"Time/Date Functions", Variant(kDateFunctions)},
    };
}

}  // namespace ado::postgres
