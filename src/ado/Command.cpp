/*
 * Implements ADO's Command: setters check their value and then store it, and Run is the shared
 * path for Execute and Recordset::Open. Run requires an open connection, chooses the command type
 * from the options or else from CommandType, and binds parameter values. It then sends either a
 * procedure call or a text batch through the Connection, which takes the session and fills Errors
 * on failure. Dispatch exposes the properties and methods to automation callers, with defaults for
 * omitted arguments.
 */
#include "ado/Command.h"

#include "ado/AdoError.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"

namespace ado {

using automation::Args;
using automation::Variant;

namespace {
constexpr const char* kSource = "ADODB.Command";
}

void Command::SetActiveConnection(const Variant& connection) {
    if (connection.IsObject()) {
        auto object = connection.As<Connection>();
        // As<Connection> is null both for a null object and for an object of another type. Only
        // the second raises invalid-argument; a null object reference releases the connection.
        if (!object && connection.AsObject()) RaiseAdoError(adErrInvalidArgument, kSource);
        connection_ = std::move(object);
    } else if (connection.IsEmpty() || connection.IsNull()) {
        connection_.reset();
    } else {
        // A connection string opens a new Connection held only by this command. If Open throws,
        // connection_ keeps its previous value.
        auto own = Connection::New();
        own->Open(connection.ToString());
        connection_ = std::move(own);
    }
}

void Command::SetCommandType(CommandTypeEnum type) {
    // Only the five listed types are accepted. Any other value, including one with option bits
    // added, raises invalid-argument and leaves the type unchanged.
    if (type != adCmdUnspecified && type != adCmdText && type != adCmdTable && type != adCmdStoredProc &&
        type != adCmdUnknown)
        RaiseAdoError(adErrInvalidArgument, kSource);
    type_ = type;
}

void Command::SetCommandTimeout(std::int32_t seconds) {
    if (seconds < 0) RaiseAdoError(adErrInvalidArgument, kSource);
    timeout_ = seconds;
}

automation::Ref<Parameter> Command::CreateParameter(std::string name, DataTypeEnum type,
                                                    ParameterDirectionEnum direction, std::int32_t size,
                                                    Variant value) {
    auto p = std::make_shared<Parameter>();
    p->SetName(std::move(name));
    p->SetType(type);
    p->SetDirection(direction);
    p->SetSize(size);
    p->SetValue(std::move(value));
    return p;
}

BatchResult Command::Run(const Variant* values, std::int32_t options) {
    // This check comes before any parameter is touched, so a call on a closed or missing
    // connection leaves parameter values as they were.
    if (!connection_ || connection_->State() != adStateOpen) RaiseAdoError(adErrInvalidConnection, kSource);
    const auto& items = parameters_->Items();
    const automation::VariantArray* given = values && values->Holds<automation::VariantArray>()
                                                ? &values->Get<automation::VariantArray>()
                                                : nullptr;
    // Options of -1, or options whose type bits equal adCmdUnspecified's, fall back to the
    // CommandType property. Otherwise the bits of options under kCommandTypeMask choose the type,
    // whatever the property says.
    const int type = options == -1 || (options & kCommandTypeMask) == (adCmdUnspecified & kCommandTypeMask)
                         ? type_
                         : (options & kCommandTypeMask);
    if (type == adCmdStoredProc) {
        std::vector<ProcedureParameter> call;
        call.reserve(items.size());
        std::size_t input = 0;
        for (const auto& p : items) {
            ProcedureParameter pp{p->Name(), p->Type(), p->Direction(), p->Size(), {}};
            // Given values go only to input and input-output parameters, counted apart from the
            // others. Example: with parameters (output, input, input), a two-element array fills
            // the second and third.
            if (p->Direction() == adParamInput || p->Direction() == adParamInputOutput) {
                if (given && input < given->items.size()) p->SetValue(given->items[input]);
                ++input;
                pp.Value = p->BoundValue();
            }
            call.push_back(std::move(pp));
        }
        BatchResult result = connection_->CallProcedure(text_, call, timeout_, kSource);
        // call was built in the same order as items, so index i matches. Every parameter that is
        // not pure input takes the value the procedure left in call; for an input-output one this
        // replaces the value bound above.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->Direction() != adParamInput) items[i]->SetValue(std::move(call[i].Value));
        return result;
    }
    std::vector<Variant> bound;
    bound.reserve(items.size());
    // For text and table commands, given values map by position over all parameters, whatever
    // their direction. The bound values follow the Parameters order.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (given && i < given->items.size()) items[i]->SetValue(given->items[i]);
        bound.push_back(items[i]->BoundValue());
    }
    // A table command becomes "select * from " followed by the name exactly as given, with no
    // quoting.
    const std::string text = type == adCmdTable ? "select * from " + text_ : text_;
    return connection_->Run(text, bound, timeout_, kSource);
}

automation::Ref<Recordset> Command::Execute(Variant* recordsAffected, const Variant* values,
                                            std::int32_t options) {
    BatchResult result = Run(values, options);
    // RecordsAffected is set even when no recordset is wanted; the count is narrowed to Int32.
    if (recordsAffected) *recordsAffected = Variant(static_cast<std::int32_t>(result.RecordsAffected));
    // adExecuteNoRecords in explicit options answers null instead of a recordset. The recordset's
    // cursor location comes from the connection, not from the command.
    if (options != -1 && (options & adExecuteNoRecords)) return nullptr;
    return Recordset::FromResults(connection_, std::move(result), connection_->CursorLocation());
}

const automation::DispatchTable& Command::Dispatch() const {
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        using Self = Command;
        // An Options default of -1 means no options were given; Run then uses CommandType.
        const Variant unspecified{std::int32_t{-1}};
        const Variant missing = Variant::Missing();
        t.Property("ActiveConnection", &Self::ActiveConnection, &Self::SetActiveConnection, true)
            .Property("CommandText", &Self::CommandText, &Self::SetCommandText)
            .Property("CommandType", &Self::CommandType, &Self::SetCommandType)
            .Property("CommandTimeout", &Self::CommandTimeout, &Self::SetCommandTimeout)
            .Property("Parameters", &Self::Parameters);
        t.Method<Self>(
            "CreateParameter",
            {{"Name", false, true, Variant("")},
             {"Type", false, true, Variant(std::int32_t{adEmpty})},
             {"Direction", false, true, Variant(std::int32_t{adParamInput})},
             {"Size", false, true, Variant(std::int32_t{0})},
             {"Value", false, true, Variant()}},
            +[](Self&, Args& a) {
                return Variant(CreateParameter(a[0].ToString(), static_cast<DataTypeEnum>(a[1].ToInt32()),
                                               static_cast<ParameterDirectionEnum>(a[2].ToInt32()),
                                               a[3].ToInt32(), a[4]));
            });
        t.Method<Self>(
            "Execute",
            {{"RecordsAffected", true, true, missing},
             {"Parameters", false, true, missing},
             {"Options", false, true, unspecified}},
            +[](Self& s, Args& a) {
                Variant affected;
                // RecordsAffected is an out argument, written back only when the caller passed it.
                // A null recordset is answered as a Variant null, not Empty.
                const bool wanted = !a[0].IsMissing();
                const Variant* values = a[1].IsMissing() ? nullptr : &a[1];
                auto rs = s.Execute(wanted ? &affected : nullptr, values, a[2].ToInt32());
                if (wanted) a[0] = affected;
                return rs ? Variant(rs) : Variant(nullptr);
            });
        return t;
    }();
    return table;
}

}  // namespace ado
