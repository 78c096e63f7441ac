// The command builder's state, its set-up, the checks of its values, and the blocks that turn
// described values into SQL text and positional parameters. The statements themselves are in
// CommandStatements.cpp.
#include "builder/CommandBuilder.h"

#include <vector>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Parameter.h"
#include "ado/Parameters.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"
#include "builder/SqlNames.h"
#include "builder/ValueChecks.h"
#include "data/CDataSource.h"
#include "frame/ErrorNumbers.h"

namespace dozud {

using automation::ComError;
using automation::NamedValues;
using automation::Ref;
using automation::Variant;

namespace {

// Error sources reported in ComError: one general source and one each for CheckFields and key
// binding.
constexpr const char* kSource = "DURER.CommandBuilder";
constexpr const char* kCheckFieldsSource = "DURER.CommandBuilder.CheckFields";
constexpr const char* kBindKeySource = "DURER.CommandBuilder.BindKeyConditions";

// The key field names that a KeyFields argument holds: itself when it is not an array, else each
// element in array order.
std::vector<std::string> KeyNames(const Variant& keyFields) {
    // Each name passes PlainSqlName before it can reach SQL text. An array ["Code","Kind"] yields
    // both names in that order, and a single string yields one name.
    std::vector<std::string> names;
    if (keyFields.Holds<automation::VariantArray>()) {
        for (const Variant& name : keyFields.Get<automation::VariantArray>().items)
            names.push_back(PlainSqlName(name.ToString(), "The key field name"));
    } else {
        names.push_back(PlainSqlName(keyFields.ToString(), "The key field name"));
    }
    return names;
}

}  // namespace

// Both containers start empty rather than null, and the setters refuse null, so other members can
// dereference fields_ and params_ without a check.
CommandBuilder::CommandBuilder() : fields_(NamedValues::New()), params_(NamedValues::New()) {}

CommandBuilder::~CommandBuilder() = default;

void CommandBuilder::SetFields(Ref<NamedValues> values) {
    if (!values)
        throw ComError(automation::errObjectNotSet, kSource, "Fields must be a NamedValues container");
    fields_ = std::move(values);
}

void CommandBuilder::SetParams(Ref<NamedValues> values) {
    if (!values)
        throw ComError(automation::errObjectNotSet, kSource, "Params must be a NamedValues container");
    params_ = std::move(values);
}

void CommandBuilder::InitClassDataEnv(std::shared_ptr<CDataSource> ds) {
    dataSource_ = std::move(ds);
}

void CommandBuilder::Create(std::string_view TableName, Ref<NamedValues> values,
                            const Variant& ActiveConnection) {
    tableName_ = PlainSqlName(std::string(TableName), "The table name");
    // A clone, so later checks and defaults never alter the caller's container; with no values the
    // current Fields stays.
    if (values) fields_ = values->Clone();
    auto command = ado::Command::New();
    command->SetCommandType(ado::adCmdText);
    command_ = std::move(command);
    // A left-out connection falls back to the data source's connection, so InitClassDataEnv must
    // come before Create in that case. A given value, whether object or string, is kept as it is.
    if (ActiveConnection.IsMissing()) {
        if (!dataSource_)
            throw ComError(automation::errObjectNotSet, kSource,
                           "Create without a connection needs the data source of InitClassDataEnv");
        activeConnection_ = Variant(dataSource_->Connection());
    } else {
        activeConnection_ = ActiveConnection;
    }
}

namespace {

// The description of a column or parameter with what the data type catalogue makes of its type.
FieldDescription Described(const CDataSource* dataSource, std::string_view name, std::int32_t dataType,
                           std::int32_t size) {
    if (!dataSource)
        throw ComError(automation::errObjectNotSet, kSource,
                       "Describing '" + std::string(name) + "' needs the data source of InitClassDataEnv");
    FieldDescription d;
    d.Name = std::string(name);
    d.DataType = dataType;
    d.Size = size;
    // The size is passed as precision with a scale of 0. The catalogue's answer fills ActualSize
    // and BindType, which AppendParameter later uses to bind values.
    std::int32_t scale = 0;
    d.ActualType = dataSource->GetActualType(dataType, size, scale, d.ActualSize, d.BindType);
    return d;
}

}  // namespace

void CommandBuilder::DescribField(std::string_view Name, std::int32_t DataType, std::int32_t Size,
                                  bool Required, const Variant& Value, const Variant& Default) {
    FieldDescription d =
        Described(dataSource_.get(), PlainSqlName(std::string(Name), "The field name"), DataType, Size);
    d.Required = Required;
    // Only a given Default is stored; CheckFields treats an Empty Default as no default at all.
    if (!Default.IsMissing()) d.Default = Default;
    fieldDescriptions_.Add(std::move(d));
    if (!Value.IsMissing()) fields_->SetValue(Name, Value);
}

void CommandBuilder::DescribParam(std::string_view Name, std::int32_t DataType, std::int32_t Size,
                                  const Variant& Value) {
    paramDescriptions_.Add(Described(dataSource_.get(), Name, DataType, Size));
    if (!Value.IsMissing()) params_->SetValue(Name, Value);
}

void CommandBuilder::CheckFields(bool CreateNew) {
    for (const FieldDescription& d : fieldDescriptions_) {
        Variant value;
        if (fields_->Lookup(d.Name, &value)) {
            // The value is copied out, checked against the column's kind, size and Required, then
            // written back, so whatever CheckVariant made of it replaces the stored entry.
            CheckVariant(d.Name, value, VarTypeOfDataType(d.DataType), d.Size, d.Required);
            fields_->SetValue(d.Name, std::move(value));
        } else if (CreateNew && d.Required) {
            // An absent required field of a new row takes its Default. Fields without a
            // description are never checked or filled.
            if (d.Default.IsEmpty()) throw ComError(errFieldRequired, kCheckFieldsSource);
            fields_->SetValue(d.Name, d.Default);
        }
    }
}

bool CommandBuilder::IsFieldsDirty() const {
    // Entries for columns that have no description do not count.
    for (const FieldDescription& d : fieldDescriptions_)
        if (fields_->Lookup(d.Name)) return true;
    return false;
}

bool CommandBuilder::FindFieldDescription(std::string_view name, FieldDescription& found) const {
    for (const FieldDescription& d : fieldDescriptions_) {
        if (automation::EqualsNoCase(d.Name, name)) {
            found = d;
            return true;
        }
    }
    return false;
}

ado::Command& CommandBuilder::Command() const {
    if (!command_)
        throw ComError(automation::errObjectNotSet, kSource,
                       "The command builder has no command before Create");
    return *command_;
}

std::int32_t CommandBuilder::CommandTimeout() const {
    return Command().CommandTimeout();
}

void CommandBuilder::SetCommandTimeout(std::int32_t NewVal) {
    Command().SetCommandTimeout(NewVal);
}

// --- binding blocks ---

void CommandBuilder::PrepareCommand() {
    ado::Command& command = Command();
    // An existing connection on the command is kept. Clearing the parameters lets one builder run
    // several statements without carrying over the previous statement's parameters.
    if (!command.ActiveConnection()) command.SetActiveConnection(activeConnection_);
    ClearParameters();
}

void CommandBuilder::ClearParameters() {
    // Deletes position 0 until none remain, so the collection empties whatever its size.
    const auto& parameters = Command().Parameters();
    while (parameters->Count() > 0) parameters->Delete(Variant(std::int32_t{0}));
}

void CommandBuilder::AppendParameter(const std::string& name, const FieldDescription& description,
                                     Variant value) {
    // Every parameter is an input, typed by the description's BindType and sized by its ActualSize
    // rather than the declared Size.
    Command().Parameters()->Append(
        Variant(ado::Command::CreateParameter(name, static_cast<ado::DataTypeEnum>(description.BindType),
                                              ado::adParamInput, description.ActualSize, std::move(value))));
}

void CommandBuilder::AppendFieldNames(std::string& text) const {
    for (const FieldDescription& d : fieldDescriptions_) {
        // Uses the same description order and presence test as BindInsertValues, so names and
        // placeholders line up. With A, B and C described and only A and C present, this writes
        // "A,C," and the binder writes "?,?," with two parameters. The trailing comma is left to
        // the caller.
        if (fields_->Lookup(d.Name)) {
            text += d.Name;
            text += ',';
        }
    }
}

void CommandBuilder::BindInsertValues(std::string& text) {
    for (const FieldDescription& d : fieldDescriptions_) {
        Variant value;
        if (fields_->Lookup(d.Name, &value)) {
            text += "?,";
            AppendParameter(d.Name, d, std::move(value));
        }
    }
}

void CommandBuilder::BindSetList(std::string& text) {
    for (const FieldDescription& d : fieldDescriptions_) {
        Variant value;
        // Writes "A=?,C=?," when A and C are present, binding each value in that order.
        if (fields_->Lookup(d.Name, &value)) {
            text += d.Name;
            text += "=?,";
            AppendParameter(d.Name, d, std::move(value));
        }
    }
}

void CommandBuilder::BindParams() {
    // Every described parameter is bound, present or not, in description order, which must match
    // the order of the ? marks in Filter.
    for (const FieldDescription& d : paramDescriptions_) AppendParameter(d.Name, d, params_->Value(d.Name));
}

void CommandBuilder::AppendKeyFieldList(std::string& text, const Variant& KeyFields,
                                        std::string_view separator) {
    // With names Code and Kind and separator "," this writes "Code,Kind", with no separator before
    // the first name.
    bool first = true;
    for (const std::string& name : KeyNames(KeyFields)) {
        if (!first) text += separator;
        text += name;
        first = false;
    }
}

// A key without a description would be bound with a type and size that belong to no column, so
// it is refused. A key without an entry in `values` is bound as Null: it matches no row.
void CommandBuilder::BindKeyConditions(std::string& text, const Variant& KeyFields, const NamedValues& values,
                                       std::string_view separator) {
    // With Code and Kind and separator " AND " this writes "Code=? AND Kind=?". It binds one
    // unnamed parameter per key, in that order, from `values`.
    bool first = true;
    for (const std::string& name : KeyNames(KeyFields)) {
        if (!first) text += separator;
        first = false;
        text += name;
        text += "=?";
        FieldDescription key;
        // Matched without regard to case, so the key takes the type and size of that column's
        // description.
        if (!FindFieldDescription(name, key))
            throw ComError(automation::E_INVALIDARG, kBindKeySource,
                           "The key field '" + name + "' of " + tableName_ + " has no field description");
        AppendParameter(std::string(), key, values.ValueOrDefault(name, Variant::Null()));
    }
}

}  // namespace dozud
