/*
 * Turns arrays of (type, size, value) descriptions into positional ADO input parameters.
 * BindParamSpecs does the binding. ExecParamCommand and OpenParamRecordset each build a fresh
 * bound command through BoundCommand, run it, and then clear the command's active connection.
 * OpenParamRecordset also clears the recordset's connection before handing it back.
 * ClearCommandParameters empties a command that is to be bound again.
 */
#include "ledger/ParameterisedCommands.h"

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Parameters.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "carditem/MaintenanceCommands.h"
#include "frame/ErrorSource.h"

namespace dozud {

using automation::ComError;
using automation::Variant;
using automation::VariantArray;

namespace {

// A new text command on the connection with the list's values bound.
automation::Ref<ado::Command> BoundCommand(const std::string& text, const Variant& list,
                                           const automation::Ref<ado::Connection>& connection) {
    // Both runners go through here, so statements and queries bind their values by the same rules.
    auto command = NewTextCommand(connection);
    command->SetCommandText(text);
    BindParamSpecs(*command, list);
    return command;
}

// The items of an array element of a list of parameter descriptions.
std::vector<Variant> ItemsOf(const Variant& element, std::size_t position) {
    if (element.Holds<VariantArray>()) return element.Get<VariantArray>().items;
    if (element.Holds<automation::ByteArray>()) {
        const auto& bytes = element.Get<automation::ByteArray>().bytes;
        // Each byte becomes one item, so a three-byte array also counts as a description.
        return {bytes.begin(), bytes.end()};
    }
    // The position counts from the list's lower bound, so the message matches the caller's
    // indexing: the third element of a 1-based list is reported as 3.
    throw ComError(automation::errTypeMismatch, CurrentErrorSource(),
                   "Type mismatch: parameter description " + std::to_string(position) + " is not an array");
}

}  // namespace

Variant MakeParamSpec(std::int32_t type, std::int32_t size, Variant value) {
    // Lower bound 0 gives the items the indexes 0 to 2 that BindParamSpecs reads.
    return Variant(VariantArray{0, {Variant(type), Variant(size), std::move(value)}});
}

void BindParamSpecs(ado::Command& command, const Variant& list) {
    // Empty, Null or a scalar list leaves the command without new parameters.
    if (!list.Holds<VariantArray>()) return;
    const auto& specs = list.Get<VariantArray>();
    for (std::size_t i = 0; i < specs.items.size(); ++i) {
        const auto items = ItemsOf(specs.items[i], static_cast<std::size_t>(specs.lowerBound) + i);
        if (items.size() != 3) continue;
        Variant value = items[2];
        if (value.IsString() && value.Get<std::string>().empty()) value = Variant::Null();
        command.Parameters()->Append(
            Variant(ado::Command::CreateParameter("", static_cast<ado::DataTypeEnum>(items[0].ToInt32()),
                                                  ado::adParamInput, items[1].ToInt32(), std::move(value))));
    }
}

std::int32_t ExecParamCommand(const std::string& text, const Variant& list,
                              const automation::Ref<ado::Connection>& connection) {
    const auto command = BoundCommand(text, list, connection);
    Variant affected;
    // adExecuteNoRecords tells ADO not to build a recordset. The count of changed rows arrives
    // through `affected`.
    command->Execute(&affected, nullptr, ado::adExecuteNoRecords);
    // Clearing the connection keeps the discarded command from holding on to it.
    command->SetActiveConnection(Variant());
    return affected.ToInt32();
}

automation::Ref<ado::Recordset> OpenParamRecordset(const std::string& text, const Variant& list,
                                                   const automation::Ref<ado::Connection>& connection) {
    const auto command = BoundCommand(text, list, connection);
    auto recordset = ado::Recordset::New();
    // A client-side cursor is what lets the recordset stay readable once its connection is cleared
    // below.
    recordset->SetCursorLocation(ado::adUseClient);
    // The connection argument is Missing because the command already carries one.
    recordset->Open(Variant(command), Variant::Missing(), ado::adOpenForwardOnly, ado::adLockReadOnly);
    command->SetActiveConnection(Variant());
    recordset->SetActiveConnection(Variant());
    return recordset;
}

// Deleting index 0 repeatedly works whatever the count, since each deletion moves the rest down.
void ClearCommandParameters(ado::Command& command) {
    const auto& parameters = command.Parameters();
    while (parameters->Count() > 0) parameters->Delete(Variant(0));
}

}  // namespace dozud
