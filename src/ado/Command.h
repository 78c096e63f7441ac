#pragma once
#include <string>

#include "ado/Enums.h"
#include "ado/Parameters.h"
#include "ado/ResultSet.h"
#include "automation/Object.h"

namespace ado {

class Connection;
class Recordset;

// ADO's Command object: a statement (T-SQL text with `?` marks, a table name or a stored
// procedure's name) with its parameters, run on its active connection. Setting ActiveConnection to
// a connection string opens a connection of the command's own. Output and return-value parameters
// of a procedure are written back into the Parameters after Execute. One thread at a time.
class Command final : public automation::Object {
  public:
    static automation::Ref<Command> New() { return std::make_shared<Command>(); }

    automation::Ref<Connection> ActiveConnection() const { return connection_; }
    // A Connection object, a connection string (opened at once), or nothing to release it.
    void SetActiveConnection(const automation::Variant& connection);
    const std::string& CommandText() const { return text_; }
    void SetCommandText(std::string text) { text_ = std::move(text); }
    CommandTypeEnum CommandType() const { return type_; }
    void SetCommandType(CommandTypeEnum type);
    std::int32_t CommandTimeout() const { return timeout_; }
    void SetCommandTimeout(std::int32_t seconds);
    const automation::Ref<ado::Parameters>& Parameters() const { return parameters_; }

    // A new parameter (not yet appended). Type adEmpty leaves values as they are given.
    static automation::Ref<Parameter> CreateParameter(std::string name = {}, DataTypeEnum type = adEmpty,
                                                      ParameterDirectionEnum direction = adParamInput,
                                                      std::int32_t size = 0, automation::Variant value = {});

    // Runs the command. `values`, when given (an array), replaces the input values of the
    // parameters in order. The result is as Connection::Execute gives it.
    automation::Ref<Recordset> Execute(automation::Variant* recordsAffected = nullptr,
                                       const automation::Variant* values = nullptr,
                                       std::int32_t options = -1);
    // Runs the command and answers its results (for Recordset::Open).
    BatchResult Run(const automation::Variant* values, std::int32_t options);

    std::string_view TypeName() const override { return "Command"; }
    const automation::DispatchTable& Dispatch() const override;

  private:
    automation::Ref<Connection> connection_;
    std::string text_;
    CommandTypeEnum type_ = adCmdUnspecified;
    std::int32_t timeout_ = 30;
    automation::Ref<ado::Parameters> parameters_ = std::make_shared<ado::Parameters>();
};

}  // namespace ado
