#pragma once
#include <deque>
#include <memory>
#include <string>

#include "ado/Enums.h"
#include "ado/Fields.h"
#include "ado/RecordCursor.h"
#include "ado/ResultSet.h"
#include "automation/Object.h"

namespace ado {

class Connection;

// ADO's Recordset object, client-side and materialised: Open (or a command's Execute) runs the
// statement and keeps every row of its first result, the further results of the batch waiting for
// NextRecordset. Moving never touches the database, so RecordCount is always the number of rows
// and every cursor type may move both ways. The default member is Fields. Setting
// ActiveConnection to nothing disconnects it and keeps its rows. One thread at a time.
class Recordset final : public automation::Object {
  public:
    static automation::Ref<Recordset> New() { return std::make_shared<Recordset>(); }
    // A recordset on the results of a batch: open on the first one, closed when there is none.
    static automation::Ref<Recordset> FromResults(automation::Ref<Connection> connection, BatchResult results,
                                                  CursorLocationEnum location);

    // Source: T-SQL text, a table name (adCmdTable), a procedure name (adCmdStoredProc) or a
    // Command object. ActiveConnection: a Connection object, a connection string (a connection of
    // the recordset's own is opened), or Missing for the one set before. A statement without a
    // result leaves the recordset closed.
    void Open(const automation::Variant& source, const automation::Variant& activeConnection,
              std::int32_t cursorType = adOpenUnspecified, std::int32_t lockType = adLockUnspecified,
              std::int32_t options = -1);
    void Close();
    // Moves to the next result of the batch and answers this recordset, or closes it and answers
    // nothing when the batch has no further result. `recordsAffected`, when given, receives -1.
    automation::Ref<Recordset> NextRecordset(automation::Variant* recordsAffected = nullptr);

    // ADO's EOF and BOF.
    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    std::int32_t RecordCount() const;
    const automation::Ref<ado::Fields>& Fields();

    ObjectStateEnum State() const { return cursor_ ? adStateOpen : adStateClosed; }
    automation::Ref<Connection> ActiveConnection() const { return connection_; }
    // An object sets the connection; a text sets the connection string to open on the next
    // Open; nothing (or Empty) disconnects.
    void SetActiveConnection(const automation::Variant& connection);
    CursorLocationEnum CursorLocation() const { return cursorLocation_; }
    void SetCursorLocation(CursorLocationEnum location);
    CursorTypeEnum CursorType() const { return cursorType_; }
    void SetCursorType(CursorTypeEnum type);
    LockTypeEnum LockType() const { return lockType_; }
    void SetLockType(LockTypeEnum type);
    const std::string& Source() const { return source_; }

    std::string_view TypeName() const override { return "Recordset"; }
    const automation::DispatchTable& Dispatch() const override;

  private:
    void Attach(BatchResult results);
    void Show(std::shared_ptr<const ResultSet> result);
    void CheckClosed() const;
    const RecordCursor& Cursor() const;
    RecordCursor& Cursor();

    std::shared_ptr<RecordCursor> cursor_;  // null while closed
    automation::Ref<ado::Fields> fields_;
    std::deque<std::shared_ptr<const ResultSet>> pending_;
    automation::Ref<Connection> connection_;
    std::string connectString_;
    std::string source_;
    CursorLocationEnum cursorLocation_ = adUseServer;
    bool locationSet_ = false;
    CursorTypeEnum cursorType_ = adOpenForwardOnly;
    LockTypeEnum lockType_ = adLockReadOnly;
};

}  // namespace ado
