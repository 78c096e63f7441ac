#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "automation/NamedValues.h"
#include "automation/Variant.h"
#include "builder/FieldDescriptions.h"

namespace ado {
class Command;
class Recordset;
}  // namespace ado

namespace dozud {

class CDataSource;

// Writes one row-shaped object into one table. The caller hands over the values as a NamedValues
// (column name to value), describes the columns that take part (ADO data type, size, required,
// default) and the parameters of a filter, and asks for a plain INSERT, UPDATE or DELETE, or for
// an object insert, update or delete by numeric primary key with a uniqueness check on key fields
// and the numbering of new rows (by the suite's number service or by the database).
//
// Only described columns reach SQL, and a described column takes part only when the value
// container holds an entry for it (it is "present"). Table and column names and the numeric keys
// are written into the SQL text as they are given, so every name must be a plain SQL name
// (SqlNames.h): Create, DescribField and the object statements refuse any other with error 5
// before they send anything; every column value travels as a positional `?` parameter.
//
// Calling order: InitClassDataEnv, Create, DescribField / DescribParam, then the operations, any
// number of times. The builder owns its command, its descriptions and, after Create, its clone of
// the caller's values (the caller's container is never changed); it shares the data source and the
// connection. A builder serves one call on one thread.
class CommandBuilder {
  public:
    CommandBuilder();
    ~CommandBuilder();
    CommandBuilder(const CommandBuilder&) = delete;
    CommandBuilder& operator=(const CommandBuilder&) = delete;

    // --- state the caller reads and writes ---

    // The values to write, keyed by column name. An empty container until Create or the caller
    // sets one.
    const automation::Ref<automation::NamedValues>& Fields() const { return fields_; }
    void SetFields(automation::Ref<automation::NamedValues> values);
    // The values of the described filter parameters, keyed by parameter name; empty at first.
    const automation::Ref<automation::NamedValues>& Params() const { return params_; }
    void SetParams(automation::Ref<automation::NamedValues> values);
    // The condition of the plain update and delete, one `?` per described parameter; "" for none.
    const std::string& Filter() const { return filter_; }
    void SetFilter(std::string filter) { filter_ = std::move(filter); }
    // The rows that the last writing statement touched, as ADO counted them; 0 until then.
    std::int32_t RowsAffected() const { return rowsAffected_; }
    void SetRowsAffected(std::int32_t rows) { rowsAffected_ = rows; }

    // --- set-up ---

    // The call's data source: the type catalogue, the default connection, the descriptor that the
    // suite's services receive and the database's capabilities.
    void InitClassDataEnv(std::shared_ptr<CDataSource> ds);
    // Keeps the table name; takes a clone of `values` as Fields when one is given (else Fields stays
    // as it is); makes a new text command; keeps the connection: a new one from the data source when
    // `ActiveConnection` is left out (Missing), that connection object, or a connection string.
    void Create(std::string_view TableName, automation::Ref<automation::NamedValues> values = nullptr,
                const automation::Variant& ActiveConnection = automation::Variant::Missing());
    // Adds a column description; the data type catalogue gives its actual type, size and bind type
    // (size as precision, scale 0). `Default` (Missing: none) is what a required column takes when
    // a new row lacks it; a given `Value` is stored in Fields under `Name`.
    void DescribField(std::string_view Name, std::int32_t DataType, std::int32_t Size, bool Required,
                      const automation::Variant& Value = automation::Variant::Missing(),
                      const automation::Variant& Default = automation::Variant::Missing());
    // Adds a description of a filter parameter (one per `?` of Filter, in order); a given `Value`
    // is stored in Params under `Name`.
    void DescribParam(std::string_view Name, std::int32_t DataType, std::int32_t Size,
                      const automation::Variant& Value = automation::Variant::Missing());

    // Checks and normalises the present fields in place (CheckVariant with each column's kind,
    // size and Required). With `CreateNew`, an absent required field takes its Default, and one
    // without a Default raises errFieldRequired (source "DURER.CommandBuilder.CheckFields").
    // Values normalised before a failing field stay normalised.
    void CheckFields(bool CreateNew);
    // True when at least one described field is present.
    bool IsFieldsDirty() const;
    // Copies the first description whose name equals `name` (without regard to case) into `found`
    // and answers true; leaves `found` as it was and answers false when there is none.
    bool FindFieldDescription(std::string_view name, FieldDescription& found) const;

    // The command's time-out in seconds; error 91 before Create.
    std::int32_t CommandTimeout() const;
    void SetCommandTimeout(std::int32_t NewVal);

    // --- statements ---

    // INSERT INTO T (F1,F2) VALUES (?,?) of the present fields, checked as a new row; false and
    // nothing run when no described field is present.
    bool ExecInsert();
    // UPDATE T SET F1=?,F2=? (with "  WHERE " and Filter when Filter is not empty) of the present
    // fields; false and nothing run when no described field is present.
    bool ExecUpdate();
    // DELETE FROM T (with " WHERE " and Filter when Filter is not empty).
    void ExecDelete();

    // Inserts the present fields as a new object whose key fields (one name or an array of names)
    // no row has yet (errObjectExists otherwise), and answers its primary key: given by the number
    // service (QAVBase.TakeNumber with Seed and Increment) and written into the statement, or,
    // when the system profile says the database numbers rows, read back by the key fields after
    // the insert. 0, with RowsAffected 0, when no described field is present.
    std::int32_t ExecInsertObject(std::string_view PKField, const automation::Variant& KeyFields,
                                  std::int32_t Seed, std::int32_t Increment);
    // Writes the present fields into the row whose primary key is PKValue (errObjectNotFound when
    // there is none); when that changes a key field, checks first that no other row has the new key
    // (errObjectExists). False, and nothing run, when no described field is present.
    bool ExecUpdateObject(std::string_view PKField, std::int32_t PKValue,
                          const automation::Variant& KeyFields);
    // Deletes the row whose primary key is PKValue; with bRaiseExistenceError, errObjectNotFound
    // when other than exactly one row went.
    void ExecDeleteObject(std::string_view PKField, std::int32_t PKValue, bool bRaiseExistenceError);
    // The object insert as one batch for a server that numbers rows by identity: refuses a key
    // already present with errObjectExists (the batch's 'ObjectExists' message), otherwise inserts
    // the present fields and answers the new identity. Other failures keep their number and
    // description. Source "DURER.CommandBuilder.ss_ExecInsertObject".
    automation::Variant ss_ExecInsertObject(const automation::Variant& KeyFields);

  private:
    enum class OperationKind : std::int32_t { Insert = 0, Update = 1, Delete = 2 };

    // Binding blocks: each appends text and, where it writes a `?`, the matching parameter.
    void PrepareCommand();
    void ClearParameters();
    void AppendFieldNames(std::string& text) const;
    void BindInsertValues(std::string& text);
    void BindSetList(std::string& text);
    void BindParams();
    static void AppendKeyFieldList(std::string& text, const automation::Variant& KeyFields,
                                   std::string_view separator);
    void BindKeyConditions(std::string& text, const automation::Variant& KeyFields,
                           const automation::NamedValues& values, std::string_view separator);
    void AppendParameter(const std::string& name, const FieldDescription& description,
                         automation::Variant value);

    bool ExecStatement();
    void BuildStatement();
    bool IsAutoNumbered() const;
    std::int32_t TakeNextNumber(const std::string& tableName, std::int32_t Seed,
                                std::int32_t Increment) const;

    // Runs the command's text as a writing statement, counting rows into RowsAffected.
    void ExecuteCounted(std::string text);
    // Runs the command's text as a query.
    automation::Ref<ado::Recordset> ExecuteQuery(std::string text);
    // SELECT {PK} FROM {T} WHERE {K1}=? AND {K2}=? with the key values of `values`.
    automation::Ref<ado::Recordset> QueryKeyOwner(std::string_view PKField,
                                                  const automation::Variant& KeyFields,
                                                  const automation::NamedValues& values);
    ado::Command& Command() const;

    automation::Ref<automation::NamedValues> fields_;
    automation::Ref<automation::NamedValues> params_;
    std::string filter_;
    std::int32_t rowsAffected_ = 0;
    std::string tableName_;
    automation::Variant activeConnection_;
    automation::Ref<ado::Command> command_;
    std::shared_ptr<CDataSource> dataSource_;
    OperationKind kind_ = OperationKind::Insert;
    std::string statementText_;
    FieldDescriptions fieldDescriptions_;
    FieldDescriptions paramDescriptions_;
};

}  // namespace dozud
