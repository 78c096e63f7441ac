/*
 * Implements ADO's Connection, whose open state is simply whether a SessionBinding is held; every
 * other call checks it. Open parses the connection string and acquires that binding. Run and
 * CallProcedure reach the session through Use, which sets the timeout for each call, and pass any
 * ProviderError to Fail, which fills Errors and throws the first record as a ComError. Report lets
 * the messages of a successful batch replace Errors. Execute here, and Command, both go through
 * Run and CallProcedure.
 */
#include "ado/Connection.h"

#include "ado/AdoError.h"
#include "ado/Batch.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"

namespace ado {

using automation::Args;
using automation::Variant;

namespace {
constexpr const char* kSource = "ADODB.Connection";
}

Connection::Connection()
    : errors_(std::make_shared<ado::Errors>()), properties_(std::make_shared<ado::Properties>()) {}

void Connection::Open(std::string_view connectString, std::string_view, std::string_view, std::int32_t) {
    // Opening twice is refused. An empty argument reuses the ConnectionString already set on the
    // object.
    if (binding_) RaiseAdoError(adErrObjectOpen, kSource);
    if (!connectString.empty()) text_ = std::string(connectString);
    // Parsing sits outside the try, so a malformed string throws whatever Parse throws and leaves
    // Errors untouched; only a failure to acquire the binding goes through Fail.
    auto parsed = ado::ConnectionString::Parse(text_);
    try {
        binding_ = SessionBinding::Acquire(parsed);
    } catch (const ProviderError& e) {
        Fail(e);
    }
    // parsed_ and the properties are set only after the binding is acquired, so a failed Open
    // leaves the object closed with its earlier parsed string.
    parsed_ = std::move(parsed);
    properties_->Replace(ProviderProperties(kSource));
    // The source holds a weak reference, so the Properties collection does not keep the connection
    // alive. Once the connection is gone, reading properties raises object-closed; each call of
    // the source reads the provider's properties anew.
    properties_->SetSource([weak = weak_from_this()] {
        auto self = std::static_pointer_cast<Connection>(weak.lock());
        if (!self) RaiseAdoError(adErrObjectClosed, "ADODB.Properties");
        return self->ProviderProperties("ADODB.Properties");
    });
}

void Connection::Close() {
    if (!binding_) RaiseAdoError(adErrObjectClosed, kSource);
    // Dropping the binding is what closes the connection. The connection string stays, so Open
    // with no argument reopens the same one.
    binding_.reset();
    properties_->Clear();
}

std::string Connection::ConnectionString() const {
    return text_;
}

void Connection::SetConnectionString(std::string_view text) {
    if (binding_) RaiseAdoError(adErrObjectOpen, kSource);
    text_ = std::string(text);
}

void Connection::SetCommandTimeout(std::int32_t seconds) {
    if (seconds < 0) RaiseAdoError(adErrInvalidArgument, kSource);
    commandTimeout_ = seconds;
}

void Connection::SetCursorLocation(CursorLocationEnum location) {
    if (location != adUseServer && location != adUseClient) RaiseAdoError(adErrInvalidArgument, kSource);
    cursorLocation_ = location;
}

Session& Connection::Use(std::int32_t timeout, const char* source) {
    if (!binding_) RaiseAdoError(adErrObjectClosed, source);
    try {
        Session& session = binding_->Use();
        // Every use sets its own timeout on the shared session, so a Command's timeout does not
        // carry over into the connection's next Execute.
        session.SetCommandTimeout(timeout);
        return session;
    } catch (const ProviderError& e) {
        Fail(e);
    }
}

std::vector<std::pair<std::string, Variant>> Connection::ProviderProperties(const char* source) {
    if (!binding_) RaiseAdoError(adErrObjectClosed, source);
    try {
        // Peek is used rather than Use, so reading properties sets no command timeout.
        return binding_->Peek().Properties();
    } catch (const ProviderError& e) {
        Fail(e);
    }
}

void Connection::Fail(const ProviderError& error) {
    errors_->Replace(error.Records());
    // The thrown ComError carries only the first record; all records stay in Errors for the caller
    // to read.
    const ErrorInfo& first = error.Records().front();
    throw automation::ComError(first.Number, first.Source, first.Description);
}

void Connection::Report(const BatchResult& result) {
    // Errors is replaced only when the batch produced messages, so a batch without messages leaves
    // the previous errors in place.
    if (!result.Messages.empty()) errors_->Replace(result.Messages);
}

BatchResult Connection::Run(std::string_view text, std::span<const Variant> values, std::int32_t timeout,
                            const char* source) {
    Session& session = Use(timeout, source);
    try {
        BatchResult result = RunBatch(session, text, values);
        Report(result);
        return result;
    } catch (const ProviderError& e) {
        Fail(e);
    }
}

BatchResult Connection::CallProcedure(std::string_view name, std::vector<ProcedureParameter>& parameters,
                                      std::int32_t timeout, const char* source) {
    Session& session = Use(timeout, source);
    try {
        BatchResult result = RunProcedure(session, name, parameters);
        Report(result);
        return result;
    } catch (const ProviderError& e) {
        Fail(e);
    }
}

automation::Ref<Recordset> Connection::Execute(std::string_view commandText, Variant* recordsAffected,
                                               std::int32_t options) {
    if (!binding_) RaiseAdoError(adErrObjectClosed, kSource);
    // Options of -1 mean text, because there is no CommandType property to fall back to. Every
    // type other than stored procedure and table runs as a text batch.
    const int type = options == -1 ? adCmdUnspecified : (options & kCommandTypeMask);
    BatchResult result;
    if (type == adCmdStoredProc) {
        // Execute on a connection passes no parameters to a procedure.
        std::vector<ProcedureParameter> none;
        result = CallProcedure(commandText, none, commandTimeout_, kSource);
    } else if (type == adCmdTable) {
        result = Run("select * from " + std::string(commandText), {}, commandTimeout_, kSource);
    } else {
        result = Run(commandText, {}, commandTimeout_, kSource);
    }
    if (recordsAffected) *recordsAffected = Variant(static_cast<std::int32_t>(result.RecordsAffected));
    if (options != -1 && (options & adExecuteNoRecords)) return nullptr;
    // The recordset keeps the connection alive through a shared reference. shared_from_this
    // requires that this Connection is owned by a shared_ptr.
    auto self = std::static_pointer_cast<Connection>(shared_from_this());
    return Recordset::FromResults(self, std::move(result), cursorLocation_);
}

const automation::DispatchTable& Connection::Dispatch() const {
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        using Self = Connection;
        // Omitted Open arguments default to empty text, which makes Open use the current
        // ConnectionString. UserID, Password and Options are passed on but Open ignores them.
        const Variant empty{""};
        t.Method<Self>(
            "Open",
            {{"ConnectionString", false, true, empty},
             {"UserID", false, true, empty},
             {"Password", false, true, empty},
             {"Options", false, true, Variant(std::int32_t{-1})}},
            +[](Self& s, Args& a) {
                s.Open(a[0].ToString(), a[1].ToString(), a[2].ToString(), a[3].ToInt32());
                return Variant();
            });
        t.Method("Close", &Self::Close);
        t.Method<Self>(
            "Execute",
            {{"CommandText"},
             {"RecordsAffected", true, true, Variant::Missing()},
             {"Options", false, true, Variant(std::int32_t{-1})}},
            +[](Self& s, Args& a) {
                Variant affected;
                const bool wanted = !a[1].IsMissing();
                auto rs = s.Execute(a[0].ToString(), wanted ? &affected : nullptr, a[2].ToInt32());
                if (wanted) a[1] = affected;
                return rs ? Variant(rs) : Variant(nullptr);
            });
        t.Property("Errors", &Self::Errors)
            .Property("Properties", &Self::Properties)
            .Property("ConnectionString", &Self::ConnectionString, &Self::SetConnectionString)
            .Property("CommandTimeout", &Self::CommandTimeout, &Self::SetCommandTimeout)
            .Property("CursorLocation", &Self::CursorLocation, &Self::SetCursorLocation)
            .Property("State", &Self::State);
        return t;
    }();
    return table;
}

}  // namespace ado
