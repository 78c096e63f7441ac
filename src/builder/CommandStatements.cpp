// The statements of the command builder: plain INSERT, UPDATE and DELETE of the present fields,
// and the object insert, update and delete by primary key with their uniqueness checks and the
// numbering of new rows.
#include <cctype>
#include <string>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Error.h"
#include "ado/Errors.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "automation/Utility.h"
#include "builder/CommandBuilder.h"
#include "builder/SqlNames.h"
#include "complus/Activation.h"
#include "complus/ObjectContext.h"
#include "data/CDataSource.h"
#include "frame/CParse.h"
#include "frame/ErrorNumbers.h"

namespace dozud {

using automation::ComError;
using automation::NamedValues;
using automation::Ref;
using automation::Variant;

namespace {

// Each object method reports its failures with one of these sources; the batch insert of
// ss_ExecInsertObject has its own.
constexpr const char* kInsertObjectSource = "DURER.CommandBuilder.ExecInsertObject";
constexpr const char* kUpdateObjectExistsSource = "DURER.CommandBuilder.ExecUpdateObject";
constexpr const char* kUpdateObjectNotFoundSource = "DOZUD.CommandBuilder.ExecUpdateObject";
constexpr const char* kDeleteObjectSource = "DURER.CommandBuilder.ExecDeleteObject";
constexpr const char* kBatchInsertSource = "DURER.CommandBuilder.ss_ExecInsertObject";

// The native error with which the server reports a RAISERROR message text.
constexpr std::int32_t kRaisedMessageNativeError = 50000;

// SQL Server 6.x answers the batch of ss_ExecInsertObject with the insert's result first.
constexpr std::string_view kSqlServerName = "Microsoft SQL Server";
// Compared with LeadingNumber of the reported server version: "06.50.0201" gives 6.5, below 7, so
// the first result of the batch is skipped; "08.00.0760" gives 8 and is read as it comes.
constexpr double kFirstVersionWithoutInsertResult = 7;

// Overwrites the trailing comma that the binding blocks leave.
void ReplaceLast(std::string& text, char c) {
    // Replaces whatever character is last, so it must run right after the block that left the
    // comma; an empty text is not allowed here.
    text.back() = c;
}

// The leading number of a version text ("08.00.0760" is 8, "06.50.0201" is 6.5, "" is 0).
double LeadingNumber(std::string_view text) {
    // Digits accumulate as an integer part until the first non-digit; only one fraction after a
    // single dot is read, so "12.3b" gives 12.3 and "7.1.4" gives 7.1.
    double value = 0;
    std::size_t i = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = value * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, scale /= 10)
            value += (text[i] - '0') * scale;
    }
    return value;
}

// Returns the data source set by InitClassDataEnv, or raises errObjectNotSet with a description
// naming `operation`.
const CDataSource& Require(const std::shared_ptr<CDataSource>& dataSource, std::string_view operation) {
    if (!dataSource)
        throw ComError(automation::errObjectNotSet, "DURER.CommandBuilder",
                       std::string(operation) + " needs the data source of InitClassDataEnv");
    return *dataSource;
}

// The value of the first column of the current row, which is the key or identity that the insert
// paths return.
Variant FirstColumn(ado::Recordset& rs) {
    return rs.Fields()->Item(Variant(std::int32_t{0}))->Value();
}

}  // namespace

// --- running statements ---

void CommandBuilder::ExecuteCounted(std::string text) {
    // All statements go through the builder's one Command; the affected-row count lands in
    // rowsAffected_, which ExecDeleteObject then tests.
    ado::Command& command = Command();
    command.SetCommandText(std::move(text));
    Variant affected;
    command.Execute(&affected);
    rowsAffected_ = affected.ToInt32();
}

// Runs `text` on the shared Command and hands back its recordset; closing it is the caller's task.
Ref<ado::Recordset> CommandBuilder::ExecuteQuery(std::string text) {
    ado::Command& command = Command();
    command.SetCommandText(std::move(text));
    return command.Execute();
}

// Builds "SELECT <PKField> FROM <table> WHERE" plus one condition per key field joined by " AND ",
// taking the values from `values`; an empty result means no row holds those key values.
Ref<ado::Recordset> CommandBuilder::QueryKeyOwner(std::string_view PKField, const Variant& KeyFields,
                                                  const NamedValues& values) {
    std::string text = "SELECT " + std::string(PKField) + " FROM " + tableName_ + " WHERE ";
    BindKeyConditions(text, KeyFields, values, " AND ");
    return ExecuteQuery(std::move(text));
}

// --- plain statements ---

void CommandBuilder::BuildStatement() {
    // Insert returns early because it never takes a WHERE clause; Update turns the set list's
    // trailing comma into a space before the optional filter.
    switch (kind_) {
        case OperationKind::Insert:
            statementText_ = "INSERT INTO " + tableName_ + " (";
            AppendFieldNames(statementText_);
            ReplaceLast(statementText_, ')');
            statementText_ += " VALUES (";
            BindInsertValues(statementText_);
            ReplaceLast(statementText_, ')');
            return;
        case OperationKind::Update:
            statementText_ = "UPDATE " + tableName_ + " SET ";
            BindSetList(statementText_);
            ReplaceLast(statementText_, ' ');
            break;
        case OperationKind::Delete:
            statementText_ = "DELETE FROM " + tableName_;
            break;
    }
    // The filter is bound after the set list, so its parameters follow the set values in the order
    // their placeholders appear. With an empty filter an Update or Delete reaches every row of the
    // table.
    if (!filter_.empty()) {
        statementText_ += " WHERE " + filter_;
        BindParams();
    }
}

// Insert and Update with no dirty field return false without touching the database; Delete skips
// the field checks altogether. A command timeout of 0 makes ADO wait without limit.
bool CommandBuilder::ExecStatement() {
    if (kind_ != OperationKind::Delete) {
        if (!IsFieldsDirty()) return false;
        CheckFields(kind_ == OperationKind::Insert);
    }
    PrepareCommand();
    BuildStatement();
    Command().SetCommandTimeout(0);
    ExecuteCounted(statementText_);
    return true;
}

// Each of these three sets the operation kind first, because ExecStatement and BuildStatement
// choose their steps by kind_.
bool CommandBuilder::ExecInsert() {
    kind_ = OperationKind::Insert;
    return ExecStatement();
}

bool CommandBuilder::ExecUpdate() {
    kind_ = OperationKind::Update;
    return ExecStatement();
}

// ExecStatement always returns true for a delete, so nothing is lost by ignoring its result.
void CommandBuilder::ExecDelete() {
    kind_ = OperationKind::Delete;
    ExecStatement();
}

// --- object statements ---

std::int32_t CommandBuilder::ExecInsertObject(std::string_view PKField, const Variant& KeyFields,
                                              std::int32_t Seed, std::int32_t Increment) {
    // The key name is written straight into the statement text, so it must be a plain SQL name. No
    // dirty field means nothing is inserted: 0 rows and key 0.
    PlainSqlName(std::string(PKField), "The primary key name");
    if (!IsFieldsDirty()) {
        rowsAffected_ = 0;
        return 0;
    }
    kind_ = OperationKind::Insert;
    CheckFields(true);
    PrepareCommand();

    {
        // Uniqueness first: any row that already holds the new key values aborts with
        // errObjectExists before anything is written.
        const Ref<ado::Recordset> owner = QueryKeyOwner(PKField, KeyFields, *fields_);
        if (!owner->Eof()) throw ComError(errObjectExists, kInsertObjectSource);
        owner->Close();
    }
    // Drops the parameters the uniqueness query bound, so the insert binds its own from the first
    // position.
    ClearParameters();

    // When the database numbers rows itself, the row is inserted plainly and its key is read back
    // through the key fields, which the check above has shown to identify only the new row.
    if (IsAutoNumbered()) {
        ExecInsert();
        ClearParameters();
        const Ref<ado::Recordset> inserted = QueryKeyOwner(PKField, KeyFields, *fields_);
        const Variant key = FirstColumn(*inserted);
        inserted->Close();
        return key.ToInt32();
    }

    // Otherwise the key comes from the number component and is written as the first column: key
    // "FID" and number 17 give "INSERT INTO <table> (FID,<fields>) VALUES (17,<bound values>)".
    const std::int32_t number = TakeNextNumber(tableName_, Seed, Increment);
    std::string text = "INSERT INTO " + tableName_ + " (" + std::string(PKField) + ",";
    AppendFieldNames(text);
    ReplaceLast(text, ')');
    text += " VALUES (" + std::to_string(number) + ",";
    BindInsertValues(text);
    ReplaceLast(text, ')');
    ExecuteCounted(std::move(text));
    return number;
}

bool CommandBuilder::ExecUpdateObject(std::string_view PKField, std::int32_t PKValue,
                                      const Variant& KeyFields) {
    // Returns false when no field is dirty. The stored key-field values of the row are read first;
    // a missing row raises errObjectNotFound.
    PlainSqlName(std::string(PKField), "The primary key name");
    if (!IsFieldsDirty()) return false;
    kind_ = OperationKind::Update;
    CheckFields(false);
    PrepareCommand();

    const std::string rowCondition = std::string(PKField) + "=" + std::to_string(PKValue);
    std::string text = "SELECT ";
    AppendKeyFieldList(text, KeyFields, ",");
    text += " FROM " + tableName_ + " WHERE " + rowCondition;
    const Ref<ado::Recordset> stored = ExecuteQuery(std::move(text));
    if (stored->Eof()) throw ComError(errObjectNotFound, kUpdateObjectNotFoundSource);

    const auto& columns = stored->Fields();
    // The key counts as changing as soon as any key column is among the set fields, even when its
    // new value equals the stored one.
    bool keyChanging = false;
    for (std::int32_t i = 0; i < columns->Count() && !keyChanging; ++i)
        keyChanging = fields_->Lookup(columns->Item(Variant(i))->Name());

    // The new key takes each set value and keeps the stored value of the other key columns;
    // another row (primary key not PKValue) that already holds it raises errObjectExists.
    if (keyChanging) {
        const auto newKey = NamedValues::New();
        for (std::int32_t i = 0; i < columns->Count(); ++i) {
            const auto& column = columns->Item(Variant(i));
            Variant value;
            newKey->SetValue(column->Name(),
                             fields_->Lookup(column->Name(), &value) ? value : column->Value());
        }
        stored->Close();
        text = "SELECT " + std::string(PKField) + " FROM " + tableName_ + " WHERE ";
        BindKeyConditions(text, KeyFields, *newKey, " AND ");
        text += " AND " + std::string(PKField) + "<>" + std::to_string(PKValue);
        const Ref<ado::Recordset> other = ExecuteQuery(std::move(text));
        if (!other->Eof()) throw ComError(errObjectExists, kUpdateObjectExistsSource);
        other->Close();
        // Clears the check's parameters so that the UPDATE binds the set list from the first
        // position.
        ClearParameters();
    } else {
        stored->Close();
    }

    // The set list's trailing comma becomes the space before "WHERE", and the row is reached by
    // its primary key alone.
    text = "UPDATE " + tableName_ + " SET ";
    BindSetList(text);
    ReplaceLast(text, ' ');
    text += "WHERE " + rowCondition;
    ExecuteCounted(std::move(text));
    return true;
}

void CommandBuilder::ExecDeleteObject(std::string_view PKField, std::int32_t PKValue,
                                      bool bRaiseExistenceError) {
    PlainSqlName(std::string(PKField), "The primary key name");
    kind_ = OperationKind::Delete;
    PrepareCommand();
    // The primary key is numeric, so it goes into the text as a number.
    ExecuteCounted("DELETE FROM " + tableName_ + " WHERE " + std::string(PKField) + "=" +
                   std::to_string(PKValue));
    // Anything other than exactly one deleted row counts as not found, but only when the caller
    // asks for the error; otherwise the count stays in rowsAffected_.
    if (rowsAffected_ != 1 && bRaiseExistenceError) throw ComError(errObjectNotFound, kDeleteObjectSource);
}

// One batch checks the key, raises 'ObjectExists' when a row holds it, and otherwise inserts and
// selects @@IDENTITY, so the check and the insert make a single round trip.
Variant CommandBuilder::ss_ExecInsertObject(const Variant& KeyFields) {
    const CDataSource& dataSource = Require(dataSource_, "ss_ExecInsertObject");
    PrepareCommand();
    std::string text = "if exists (select * from " + tableName_ + " where ";
    BindKeyConditions(text, KeyFields, *fields_, " AND ");
    text += ") raiserror('ObjectExists', 16, 1) ";
    text += "else begin insert into " + tableName_ + "(";
    AppendFieldNames(text);
    ReplaceLast(text, ')');
    text += " values (";
    BindInsertValues(text);
    ReplaceLast(text, ')');
    text += " select @@IDENTITY  end";
    // Only this batch's errors may decide what is raised: a refusal left on the connection by an
    // earlier batch must not turn an unrelated failure into errObjectExists.
    if (const auto connection = Command().ActiveConnection()) connection->Errors()->Clear();
    try {
        Ref<ado::Recordset> rs = ExecuteQuery(std::move(text));
        // On servers whose version reads below kFirstVersionWithoutInsertResult the insert's own
        // result arrives first, so the identity is in the next recordset.
        if (dataSource.DBMSName() == kSqlServerName &&
            LeadingNumber(dataSource.DBMSVersion()) < kFirstVersionWithoutInsertResult)
            rs = rs->NextRecordset();
        // No recordset means the batch returned no identity row, which is reported as E_FAIL.
        if (!rs)
            throw ComError(automation::E_FAIL, kBatchInsertSource, "The insert batch answered no identity");
        return FirstColumn(*rs);
    } catch (const ComError& e) {
        const Ref<ado::Connection> connection = Command().ActiveConnection();
        const Ref<ado::Errors> errors = connection ? connection->Errors() : nullptr;
        // The server reports a RAISERROR text with native error 50000 as the first error; only
        // then is the failure turned into errObjectExists. Every other failure keeps its number,
        // description and help.
        const bool objectExists =
            errors && errors->Count() > 0 &&
            errors->Item(Variant(std::int32_t{0}))->NativeError() == kRaisedMessageNativeError;
        throw ComError(objectExists ? errObjectExists : e.Number(), kBatchInsertSource, e.Description(),
                       e.HelpFile(), e.HelpContext());
    }
}

// --- numbering ---

bool CommandBuilder::IsAutoNumbered() const {
    // Reads the "Base"/"AutoNumbers" profile value for this data source; Null counts as 0, and any
    // nonzero number means the database numbers new rows.
    const CDataSource& dataSource = Require(dataSource_, "IsAutoNumbered");
    const automation::ObjectRef profile = complus::CreateInCurrentContext("QAVBase.SystemProfile");
    const Variant value = profile->Call(
        "GetProfile", {Variant(dataSource.Parse().PropsString()), Variant("Base"), Variant("AutoNumbers")});
    return automation::Utility::IfNull(value, Variant(std::int32_t{0})).ToDouble() != 0;
}

std::int32_t CommandBuilder::TakeNextNumber(const std::string& tableName, std::int32_t Seed,
                                            std::int32_t Increment) const {
    // Asks the number component, created outside the current context, for the next number of
    // `tableName` with the caller's seed and increment.
    const CDataSource& dataSource = Require(dataSource_, "TakeNextNumber");
    const automation::ObjectRef numbers = complus::CreateObject("QAVBase.TakeNumber");
    return numbers
        ->Call("GetNextNumber", {Variant(dataSource.Parse().PropsString()), Variant(tableName), Variant(Seed),
                                 Variant(Increment)})
        .ToInt32();
}

}  // namespace dozud
