/*
 * Drives a batch of results. Open or FromResults obtains a BatchResult, Attach queues its results
 * in pending_, and Show makes one current by giving it a fresh RecordCursor. NextRecordset
 * advances to the next queued result, and Close drops the cursor, the fields and the queue. Fields
 * and every Field share cursor_, so moving the position changes what they read, and a replaced
 * cursor is marked closed so old Field objects raise object-closed. Having a cursor is what makes
 * the recordset open, and the setters guarded by CheckClosed refuse while it has one.
 */
#include "ado/Recordset.h"

#include "ado/AdoError.h"
#include "ado/Command.h"
#include "ado/Connection.h"
#include "automation/ComError.h"

namespace ado {

using automation::Args;
using automation::Variant;

namespace {
constexpr const char* kSource = "ADODB.Recordset";
}

// The location is set before Attach runs, because Attach uses it to force a static cursor type.
automation::Ref<Recordset> Recordset::FromResults(automation::Ref<Connection> connection, BatchResult results,
                                                  CursorLocationEnum location) {
    auto rs = New();
    rs->connection_ = std::move(connection);
    rs->cursorLocation_ = location;
    rs->Attach(std::move(results));
    return rs;
}

void Recordset::Attach(BatchResult results) {
    // A client-side cursor is always reported as static.
    if (cursorLocation_ == adUseClient) cursorType_ = adOpenStatic;
    pending_.assign(results.Results.begin(), results.Results.end());
    // With no results, cursor_ stays null and the recordset stays closed.
    if (pending_.empty()) return;
    auto first = std::move(pending_.front());
    pending_.pop_front();
    Show(std::move(first));
}

void Recordset::Show(std::shared_ptr<const ResultSet> result) {
    // Marking the old cursor closed stops Field objects of the previous result from reading the
    // new one. The new cursor starts at position 0, the first row.
    if (cursor_) cursor_->open = false;
    cursor_ = std::make_shared<RecordCursor>();
    cursor_->result = std::move(result);
    // Fields() rebuilds the collection on next use, from the new result's columns.
    fields_.reset();
}

void Recordset::CheckClosed() const {
    // "Open" here means holding a cursor, so this check raises object-open while any result is
    // shown.
    if (cursor_) RaiseAdoError(adErrObjectOpen, kSource);
}

const RecordCursor& Recordset::Cursor() const {
    if (!cursor_) RaiseAdoError(adErrObjectClosed, kSource);
    return *cursor_;
}

RecordCursor& Recordset::Cursor() {
    if (!cursor_) RaiseAdoError(adErrObjectClosed, kSource);
    return *cursor_;
}

void Recordset::Open(const Variant& source, const Variant& activeConnection, std::int32_t cursorType,
                     std::int32_t lockType, std::int32_t options) {
    // Opening an already open recordset raises before any argument is applied.
    CheckClosed();
    // A value of -1 means unspecified, which keeps the current CursorType or LockType.
    if (cursorType != adOpenUnspecified) SetCursorType(static_cast<CursorTypeEnum>(cursorType));
    if (lockType != adLockUnspecified) SetLockType(static_cast<LockTypeEnum>(lockType));
    if (!activeConnection.IsMissing() && !activeConnection.IsEmpty()) SetActiveConnection(activeConnection);

    BatchResult results;
    // A Command source runs itself and supplies both the connection and the source text, replacing
    // any ActiveConnection given.
    if (auto command = source.As<Command>()) {
        results = command->Run(nullptr, options);
        connection_ = command->ActiveConnection();
        source_ = command->CommandText();
    } else {
        // A connection string stored earlier through ActiveConnection opens a private Connection
        // here, which is then kept in connection_.
        if (!connection_ && !connectString_.empty()) {
            auto own = Connection::New();
            own->Open(connectString_);
            connection_ = std::move(own);
        }
        if (!connection_ || connection_->State() != adStateOpen)
            RaiseAdoError(adErrInvalidConnection, kSource);
        if (source.IsMissing() || source.IsEmpty()) RaiseAdoError(adErrInvalidArgument, kSource);
        source_ = source.ToString();
        // Options of -1 count as unspecified; otherwise only the bits in kCommandTypeMask choose
        // the command type.
        const int type = options == -1 ? adCmdUnspecified : (options & kCommandTypeMask);
        const std::int32_t timeout = connection_->CommandTimeout();
        if (type == adCmdStoredProc) {
            std::vector<ProcedureParameter> none;
            results = connection_->CallProcedure(source_, none, timeout, kSource);
        } else if (type == adCmdTable) {
            // A table name is pasted as it stands, so "Orders" runs "select * from Orders".
            results = connection_->Run("select * from " + source_, {}, timeout, kSource);
        } else {
            results = connection_->Run(source_, {}, timeout, kSource);
        }
    }
    // The connection's CursorLocation is inherited unless SetCursorLocation has been called.
    if (!locationSet_ && connection_) cursorLocation_ = connection_->CursorLocation();
    Attach(std::move(results));
}

void Recordset::Close() {
    // This call only raises object-closed on a closed recordset; its result is not used.
    Cursor();
    cursor_->open = false;
    cursor_.reset();
    fields_.reset();
    pending_.clear();
}

automation::Ref<Recordset> Recordset::NextRecordset(Variant* recordsAffected) {
    Cursor();
    // RecordsAffected is always reported as -1.
    if (recordsAffected) *recordsAffected = Variant(std::int32_t{-1});
    if (pending_.empty()) {
        // When no results remain, the recordset closes and the script gets Nothing.
        Close();
        return nullptr;
    }
    auto next = std::move(pending_.front());
    pending_.pop_front();
    Show(std::move(next));
    // The same recordset object is returned, now showing the next result.
    return std::static_pointer_cast<Recordset>(shared_from_this());
}

bool Recordset::Eof() const {
    return Cursor().Eof();
}
bool Recordset::Bof() const {
    return Cursor().Bof();
}

void Recordset::MoveFirst() {
    RecordCursor& c = Cursor();
    // An empty result raises; otherwise the position is set absolutely, and MoveLast works the
    // same way.
    if (c.RowCount() == 0) RaiseAdoError(adErrNoCurrentRecord, kSource);
    c.position = 0;
}

void Recordset::MoveNext() {
    RecordCursor& c = Cursor();
    // With 3 rows the position goes 0, 1, 2, then 3 (EOF), and one more MoveNext raises.
    if (c.Eof()) RaiseAdoError(adErrNoCurrentRecord, kSource);
    ++c.position;
}

void Recordset::MovePrevious() {
    RecordCursor& c = Cursor();
    // From row 0 the position moves to -1 (BOF), and a further MovePrevious raises.
    if (c.Bof()) RaiseAdoError(adErrNoCurrentRecord, kSource);
    --c.position;
}

void Recordset::MoveLast() {
    RecordCursor& c = Cursor();
    if (c.RowCount() == 0) RaiseAdoError(adErrNoCurrentRecord, kSource);
    c.position = c.RowCount() - 1;
}

std::int32_t Recordset::RecordCount() const {
    // This counts only the rows of the result now shown, and raises object-closed when the
    // recordset is closed.
    return static_cast<std::int32_t>(Cursor().RowCount());
}

const automation::Ref<ado::Fields>& Recordset::Fields() {
    // A closed recordset gets an empty collection. It is cached until Show or Close resets it.
    if (!fields_)
        fields_ = cursor_ ? std::make_shared<ado::Fields>(cursor_) : std::make_shared<ado::Fields>();
    return fields_;
}

void Recordset::SetActiveConnection(const Variant& connection) {
    // A Connection object is adopted. Any other object raises invalid-argument, while a null
    // reference disconnects, even on an open recordset.
    if (connection.IsObject()) {
        auto object = connection.As<Connection>();
        if (!object && connection.AsObject()) RaiseAdoError(adErrInvalidArgument, kSource);
        if (!object) {
            connection_.reset();  // nothing: disconnect
            return;
        }
        CheckClosed();
        connection_ = std::move(object);
        connectString_.clear();
    } else if (connection.IsEmpty() || connection.IsNull()) {
        connection_.reset();
    } else {
        // Any other value is kept as a connection string, which Open uses later to open a private
        // connection.
        CheckClosed();
        connection_.reset();
        connectString_ = connection.ToString();
    }
}

void Recordset::SetCursorLocation(CursorLocationEnum location) {
    CheckClosed();
    // Only these two locations are accepted. locationSet_ stops Open from replacing this value
    // with the connection's.
    if (location != adUseServer && location != adUseClient) RaiseAdoError(adErrInvalidArgument, kSource);
    cursorLocation_ = location;
    locationSet_ = true;
}

void Recordset::SetCursorType(CursorTypeEnum type) {
    CheckClosed();
    // Only values from adOpenForwardOnly to adOpenStatic inclusive are accepted.
    if (type < adOpenForwardOnly || type > adOpenStatic) RaiseAdoError(adErrInvalidArgument, kSource);
    cursorType_ = type;
}

void Recordset::SetLockType(LockTypeEnum type) {
    CheckClosed();
    if (type < adLockReadOnly || type > adLockBatchOptimistic) RaiseAdoError(adErrInvalidArgument, kSource);
    lockType_ = type;
}

const automation::DispatchTable& Recordset::Dispatch() const {
    static const automation::DispatchTable table = [] {
        automation::DispatchTable t;
        using Self = Recordset;
        // The -1 default matches the adOpenUnspecified, adLockUnspecified and options checks in
        // Open.
        const Variant unspecified{std::int32_t{-1}};
        const Variant missing = Variant::Missing();
        // This lambda is shared by Fields and the default member. Without an index it returns the
        // collection, and with one it returns the Field, so rs("x") and rs.Fields("x") agree.
        auto fields = +[](Self& s, Args& a) {
            if (a.empty() || a[0].IsMissing()) return Variant(s.Fields());
            return Variant(s.Fields()->Item(a[0]));
        };
        t.Method<Self>(
            "Open",
            {{"Source", false, true, missing},
             {"ActiveConnection", false, true, missing},
             {"CursorType", false, true, unspecified},
             {"LockType", false, true, unspecified},
             {"Options", false, true, unspecified}},
            +[](Self& s, Args& a) {
                s.Open(a[0], a[1], a[2].ToInt32(), a[3].ToInt32(), a[4].ToInt32());
                return Variant();
            });
        t.Method("Close", &Self::Close)
            .Method("MoveFirst", &Self::MoveFirst)
            .Method("MoveNext", &Self::MoveNext)
            .Method("MovePrevious", &Self::MovePrevious)
            .Method("MoveLast", &Self::MoveLast);
        t.Method<Self>(
            "NextRecordset", {{"RecordsAffected", true, true, missing}}, +[](Self& s, Args& a) {
                Variant affected;
                auto next = s.NextRecordset(&affected);
                // The affected count is written back only when the caller supplied that argument.
                if (!a[0].IsMissing()) a[0] = affected;
                // A null Ref becomes a null object Variant for the script.
                return next ? Variant(next) : Variant(nullptr);
            });
        t.Property("EOF", &Self::Eof).Property("BOF", &Self::Bof).Property("RecordCount", &Self::RecordCount);
        t.Get<Self>("Fields", {{"Index", false, true, missing}}, fields);
        t.Property("State", &Self::State)
            .Property("Source", &Self::Source)
            .Property("ActiveConnection", &Self::ActiveConnection, &Self::SetActiveConnection, true)
            .Property("CursorLocation", &Self::CursorLocation, &Self::SetCursorLocation)
            .Property("CursorType", &Self::CursorType, &Self::SetCursorType)
            .Property("LockType", &Self::LockType, &Self::SetLockType);
        t.Get<Self>("", {{"Index", false, true, missing}}, fields);
        return t;
    }();
    return table;
}

}  // namespace ado
