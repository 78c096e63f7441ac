/*
 * Answers one-off ledger questions for a data source. Some go through a query or stored procedure
 * on a connection of the data source; others call a method on a security component created in the
 * current COM+ context. Each call reads one value and returns it as a bool, integer or text.
 */
#include "ledger/LedgerLookups.h"

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "complus/Activation.h"
#include "data/CDataSource.h"
#include "frame/CParse.h"
#include "frame/ErrorNumbers.h"

namespace dozud {

using automation::Ref;
using automation::Variant;

namespace {

constexpr const char* kObjectInUseProcedure = "sp_ObjectInUsed";

Variant AskSecurityService(const CDataSource& ds, std::string_view method) {
    // A new security object is created on every call, and the props string of the data source's
    // parse is the method's only argument.
    const automation::ObjectRef security = complus::CreateInCurrentContext("QAVBase.SecurityInfo");
    automation::Args args{Variant(ds.Parse().PropsString())};
    return security->Invoke(method, automation::InvokeKind::Method, args);
}

void AppendInteger(ado::Command& command, ado::ParameterDirectionEnum direction, Variant value) {
    command.Parameters()->Append(
        Variant(ado::Command::CreateParameter("", ado::adInteger, direction, 0, std::move(value))));
}

}  // namespace

bool IsObjectInUse(const CDataSource& ds, std::int32_t a, std::int32_t b) {
    // The procedure's presence is checked first. A database without it raises errObjectNotFound
    // with an empty source instead of failing in Execute.
    if (!ds.ProcSupported(kObjectInUseProcedure))
        throw automation::ComError(errObjectNotFound, "", std::string(kObjectInUseProcedure) + " Not Found");
    const auto command = ado::Command::New();
    command->SetActiveConnection(Variant(ds.Connection()));
    command->SetCommandType(ado::adCmdStoredProc);
    command->SetCommandText(kObjectInUseProcedure);
    // Parameters bind by position: the return value must be appended first, then a and b in that
    // order. After Execute, parameter 0 holds the result, and nonzero means in use.
    AppendInteger(*command, ado::adParamReturnValue, Variant());
    AppendInteger(*command, ado::adParamInput, Variant(a));
    AppendInteger(*command, ado::adParamInput, Variant(b));
    command->Execute();
    return command->Parameters()->Item(Variant(std::int32_t{0}))->Value().ToInt32() != 0;
}

bool AcctGroupExists(const CDataSource& ds, std::int32_t groupId) {
    const Ref<ado::Recordset> rs = ds.Connection()->Execute(
        "Select FGroupID From t_AcctGroup Where FGroupID=" + std::to_string(groupId));
    // Any row at all counts as existing; the selected column is never read.
    const bool found = !rs->Eof();
    rs->Close();
    return found;
}

bool IsDetailAccount(const CDataSource& ds, std::int32_t accountId) {
    auto rs = ado::Recordset::New();
    rs->SetCursorLocation(ado::adUseClient);
    rs->Open(Variant("SELECT Fdetail from t_Account " + std::string("Where  FAccountID = ") +
                     std::to_string(accountId)),
             Variant(ds.Connection()));
    // FDetail converts through ToBool, so any nonzero value counts as a detail account.
    const bool detail = rs->Fields()->Item(Variant("FDetail"))->Value().ToBool();
    rs->Close();
    return detail;
}

std::int32_t IsAdministratorUser(const CDataSource& ds) {
    return AskSecurityService(ds, "IsAdministrator").ToInt32();
}

std::int32_t CurrentUserID(const CDataSource& ds) {
    return AskSecurityService(ds, "GetCurrentUserID").ToInt32();
}

std::string CurrentUserName(const CDataSource& ds) {
    return AskSecurityService(ds, "GetCurrentUser").ToString();
}

}  // namespace dozud
