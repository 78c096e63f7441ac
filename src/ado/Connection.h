#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ado/ConnectionString.h"
#include "ado/Enlistment.h"
#include "ado/Enums.h"
#include "ado/Errors.h"
#include "ado/Properties.h"
#include "ado/ResultSet.h"
#include "ado/Session.h"
#include "automation/Object.h"

namespace ado {

class Recordset;

// ADO's Connection object. Open chooses the provider by the connection string and binds a
// session: enlisted in the calling thread's runtime transaction when there is one, else from the
// pool; Close gives it back. Provider failures fill Errors and raise a ComError with the number,
// source and message of the first error (E_FAIL for a failed statement, the front end's
// 0x80040E14 for text it cannot translate). Make it with New(): the recordsets it returns hold a
// reference to it. One thread at a time.
class Connection final : public automation::Object {
  public:
    Connection();
    static automation::Ref<Connection> New() { return std::make_shared<Connection>(); }

    // Options are accepted and not used (every open is synchronous). A user name and password are
    // not kept: the SQLite provider has no accounts.
    void Open(std::string_view connectString = {}, std::string_view userId = {},
              std::string_view password = {}, std::int32_t options = -1);
    void Close();
    // Runs a batch. The result is an open recordset on the first result set of the batch, a
    // closed one when it has none, and nothing with adExecuteNoRecords. `recordsAffected`, when
    // given, receives the rows changed.
    automation::Ref<Recordset> Execute(std::string_view commandText,
                                       automation::Variant* recordsAffected = nullptr,
                                       std::int32_t options = -1);

    const automation::Ref<ado::Errors>& Errors() const { return errors_; }
    const automation::Ref<ado::Properties>& Properties() const { return properties_; }
    std::string ConnectionString() const;
    void SetConnectionString(std::string_view text);
    std::int32_t CommandTimeout() const { return commandTimeout_; }
    void SetCommandTimeout(std::int32_t seconds);
    CursorLocationEnum CursorLocation() const { return cursorLocation_; }
    void SetCursorLocation(CursorLocationEnum location);
    ObjectStateEnum State() const { return binding_ ? adStateOpen : adStateClosed; }
    bool Enlisted() const { return binding_ && binding_->Enlisted(); }

    // For the other ADO objects: run a batch or a procedure on this connection's session with a
    // command's time-out; provider errors fill Errors and raise.
    BatchResult Run(std::string_view text, std::span<const automation::Variant> values, std::int32_t timeout,
                    const char* source);
    BatchResult CallProcedure(std::string_view name, std::vector<ProcedureParameter>& parameters,
                              std::int32_t timeout, const char* source);

    std::string_view TypeName() const override { return "Connection"; }
    const automation::DispatchTable& Dispatch() const override;

  private:
    Session& Use(std::int32_t timeout, const char* source);
    std::vector<std::pair<std::string, automation::Variant>> ProviderProperties(const char* source);
    [[noreturn]] void Fail(const ProviderError& error);
    void Report(const BatchResult& result);

    std::string text_;
    std::optional<ado::ConnectionString> parsed_;
    std::optional<SessionBinding> binding_;
    automation::Ref<ado::Errors> errors_;
    automation::Ref<ado::Properties> properties_;
    std::int32_t commandTimeout_ = 30;
    CursorLocationEnum cursorLocation_ = adUseServer;
};

}  // namespace ado
