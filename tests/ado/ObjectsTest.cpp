/*
 * Exercises ADO objects over a scratch database whose T_Item holds three rows. The tests cover
 * Connection state and errors, Recordset movement, Fields lookup, closed recordsets, late-bound
 * calls by member name, provider errors and properties, client cursors and pooled session reset.
 * RaisedBy runs a call and returns the ComError it raised, whose Number, Status, Source and
 * Description the tests compare. AdoObjects runs on the active backend, while
 * SqliteProviderObjects fixes SQLite for what that provider itself reports.
 */
#include <gtest/gtest.h>

#include "RaisedBy.h"
#include "ScratchDatabase.h"
#include "ado/AdoError.h"
#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/SessionPool.h"
#include "automation/ComError.h"

namespace ado {
namespace {

using automation::ComError;
using automation::InvokeKind;
using automation::Variant;
using testsupport::RaisedBy;

class AdoObjects : public ::testing::Test {
  protected:
    // The backend defaults to the active one; SqliteProviderObjects passes SQLite.
    explicit AdoObjects(testsupport::Backend backend = testsupport::ActiveBackend()) : db(backend) {}
    // The third row has a NULL FName.
    void SetUp() override {
        db.Declare("CREATE TABLE T_Item (FID int NOT NULL PRIMARY KEY, FName varchar(20) NULL)");
        db.Run("insert into T_Item (FID, FName) values (1, 'one')");
        db.Run("insert into T_Item (FID, FName) values (2, 'two')");
        db.Run("insert into T_Item (FID, FName) values (3, null)");
    }
    testsupport::ScratchDatabase db;
};

// What the SQLite provider itself reports (the PostgreSQL provider's tests hold its own).
class SqliteProviderObjects : public AdoObjects {
  protected:
    SqliteProviderObjects() : AdoObjects(testsupport::Backend::SQLite) {}
};

// Execute on a closed connection, a second Open and a second Close each raise, and State changes
// only when Open or Close succeeds; ConnectionString returns the text exactly as given.
TEST_F(AdoObjects, ConnectionStateFollowsOpenAndClose) {
    auto cn = Connection::New();
    EXPECT_EQ(cn->State(), adStateClosed);
    ComError closed = RaisedBy([&] { cn->Execute("select 1"); });
    EXPECT_EQ(closed.Number(), adErrObjectClosed);
    EXPECT_EQ(static_cast<std::uint32_t>(closed.Status()), 0x800A0E78u);
    EXPECT_EQ(closed.Source(), "ADODB.Connection");
    EXPECT_EQ(closed.Description(), "Operation is not allowed when the object is closed.");

    cn->Open(db.ConnectString());
    EXPECT_EQ(cn->State(), adStateOpen);
    EXPECT_EQ(cn->ConnectionString(), db.ConnectString());
    EXPECT_EQ(RaisedBy([&] { cn->Open(db.ConnectString()); }).Number(), adErrObjectOpen);
    cn->Close();
    EXPECT_EQ(cn->State(), adStateClosed);
    EXPECT_EQ(RaisedBy([&] { cn->Close(); }).Number(), adErrObjectClosed);
}

// SET TRANSACTION returns a closed Recordset, and the connection stays usable for the count that
// follows.
TEST_F(AdoObjects, IsolationStatementsRunAndReturnNothing) {
    auto cn = db.Open();
    for (const char* level : {"READ UNCOMMITTED", "READ COMMITTED"}) {
        auto rs = cn->Execute(std::string("SET TRANSACTION ISOLATION LEVEL ") + level);
        EXPECT_EQ(rs->State(), adStateClosed) << level;
        EXPECT_EQ(cn->Execute("select count(*) as n from T_Item")->Fields()->Item(Variant("n"))->Value(),
                  Variant(std::int32_t{3}));
    }
}

// A failed Open names the provider it could not find and leaves the connection closed.
TEST_F(AdoObjects, UnknownProviderIsNamed) {
    auto cn = Connection::New();
    ComError e = RaisedBy([&] { cn->Open("Provider=Nothing;Data Source=x"); });
    EXPECT_EQ(e.Number(), adErrProviderNotFound);
    EXPECT_NE(e.Description().find("Nothing"), std::string::npos);
    EXPECT_EQ(cn->State(), adStateClosed);
}

// The Field taken once follows the current record. Past the last row, Value and MoveNext raise
// adErrNoCurrentRecord, yet MoveLast and MoveFirst still work from EOF. MovePrevious from the
// first row lands on BOF, where Value raises again.
TEST_F(AdoObjects, RecordsetMovesAndRaisesWithoutCurrentRecord) {
    auto rs = db.Open()->Execute("select FID, FName from T_Item order by FID");
    ASSERT_EQ(rs->State(), adStateOpen);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_FALSE(rs->Bof());
    EXPECT_FALSE(rs->Eof());
    auto fid = rs->Fields()->Item(Variant("FID"));
    std::vector<std::int32_t> seen;
    for (; !rs->Eof(); rs->MoveNext()) seen.push_back(fid->Value().ToInt32());
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 3}));

    ComError noRecord = RaisedBy([&] { fid->Value(); });
    EXPECT_EQ(noRecord.Number(), adErrNoCurrentRecord);
    EXPECT_EQ(static_cast<std::uint32_t>(noRecord.Status()), 0x800A0BCDu);
    EXPECT_EQ(
        noRecord.Description(),
        "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
        "current record.");
    EXPECT_EQ(RaisedBy([&] { rs->MoveNext(); }).Number(), adErrNoCurrentRecord);

    rs->MoveLast();
    EXPECT_EQ(fid->Value().ToInt32(), 3);
    rs->MoveFirst();
    EXPECT_EQ(fid->Value().ToInt32(), 1);
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(RaisedBy([&] { fid->Value(); }).Number(), adErrNoCurrentRecord);
}

// With no rows, BOF and EOF are both true from the start; Fields still describes the column and
// MoveFirst raises.
TEST_F(AdoObjects, EmptyResultStandsAtBothEnds) {
    auto rs = db.Open()->Execute("select FID from T_Item where FID = 99");
    EXPECT_TRUE(rs->Bof());
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_EQ(rs->Fields()->Count(), 1);
    EXPECT_EQ(RaisedBy([&] { rs->MoveFirst(); }).Number(), adErrNoCurrentRecord);
}

// Item takes a name in any case or an int32 or int16 ordinal, and a name and its ordinal give the
// same Field object. The unknown name and the ordinals 2 and -1 each raise adErrItemNotFound from
// ADODB.Fields.
TEST_F(AdoObjects, FieldsAnswerByOrdinalAndByNameWithoutRegardToCase) {
    auto rs = db.Open()->Execute("select FID, FName from T_Item where FID = 1");
    auto fields = rs->Fields();
    EXPECT_EQ(fields->Count(), 2);
    EXPECT_EQ(fields->Item(Variant("fname")), fields->Item(Variant(std::int32_t{1})));
    EXPECT_EQ(fields->Item(Variant("FNAME"))->Value(), Variant("one"));
    EXPECT_EQ(fields->Item(Variant(std::int16_t{0}))->Name(), "FID");
    for (const Variant& key : {Variant("nope"), Variant(std::int32_t{2}), Variant(std::int32_t{-1})}) {
        ComError e = RaisedBy([&] { fields->Item(key); });
        EXPECT_EQ(e.Number(), adErrItemNotFound);
        EXPECT_EQ(static_cast<std::uint32_t>(e.Status()), 0x800A0CC1u);
        EXPECT_EQ(e.Source(), "ADODB.Fields");
    }
}

// An update gives a Recordset that is not null but closed: Eof raises while Fields is empty. A
// never-opened Recordset raises too, and a Field taken before Close raises after it. With
// adExecuteNoRecords, Execute returns null even for a select.
TEST_F(AdoObjects, ClosedRecordsetRaisesObjectClosed) {
    auto cn = db.Open();
    auto none = cn->Execute("update T_Item set FName = 'x' where FID = 3");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->State(), adStateClosed);
    EXPECT_EQ(RaisedBy([&] { none->Eof(); }).Number(), adErrObjectClosed);
    EXPECT_EQ(none->Fields()->Count(), 0);

    auto never = Recordset::New();
    EXPECT_EQ(RaisedBy([&] { never->Bof(); }).Number(), adErrObjectClosed);

    auto rs = cn->Execute("select FID from T_Item");
    auto field = rs->Fields()->Item(Variant("FID"));
    rs->Close();
    EXPECT_EQ(RaisedBy([&] { field->Value(); }).Number(), adErrObjectClosed);
    EXPECT_EQ(RaisedBy([&] { rs->Close(); }).Number(), adErrObjectClosed);
    EXPECT_FALSE(cn->Execute("select FID from T_Item", nullptr, int{adCmdText} | adExecuteNoRecords));
}

TEST_F(AdoObjects, MembersAnswerByName) {
    auto cn = db.Open();
    // The arguments are the command text, an empty Variant that receives the affected-record
    // count, and Missing for the options.
    automation::Args execute{Variant("update T_Item set FName = 'z' where FID > 1"), Variant(),
                             Variant::Missing()};
    // The member name matches without regard to case.
    cn->Invoke("execute", InvokeKind::Method, execute);
    // Rows with FID 2 and 3 match FID > 1.
    EXPECT_EQ(execute[1], Variant(std::int32_t{2}));  // records affected, by reference

    Variant rs = cn->Call("Execute", {Variant("select FID, FName from T_Item order by FID")});
    auto recordset = rs.AsObject();
    EXPECT_EQ(recordset->GetProperty("RecordCount"), Variant(std::int32_t{3}));
    // rs("FName") reaches Fields.Item through the default members; the Field's default is Value.
    automation::Args byName{Variant("fname")};
    // An empty name with PropertyGet invokes the default member, so this is rs("fname"): the FName
    // Field of the first row.
    Variant field = recordset->Invoke("", InvokeKind::PropertyGet, byName);
    EXPECT_EQ(field.AsObject()->GetProperty(""), Variant("one"));
    EXPECT_EQ(field.AsObject()->GetProperty("Name"), Variant("FName"));
    automation::Args first{Variant(std::int32_t{0})};
    Variant fields = recordset->GetProperty("Fields");
    // Ordinal 0 is FID, and the first row's FID is 1.
    EXPECT_EQ(fields.AsObject()->Invoke("", InvokeKind::PropertyGet, first).AsObject()->GetProperty("Value"),
              Variant(std::int32_t{1}));
    recordset->Call("MoveNext", {});
    // The Field object follows the record: row 2's FName was set to 'z' by the update above.
    EXPECT_EQ(field.AsObject()->GetProperty("Value"), Variant("z"));
    EXPECT_EQ(recordset->GetProperty("EOF"), Variant(false));
    recordset->Call("Close", {});
    EXPECT_EQ(recordset->GetProperty("State"), Variant(std::int32_t{adStateClosed}));
}

// A provider failure raises E_FAIL from "SQLite provider" and leaves exactly one Error in Errors,
// carrying the same description, the native code and an SQLState; an ordinal past the list raises
// adErrItemNotFound.
TEST_F(SqliteProviderObjects, ErrorsFillErrorsAndRaiseFail) {
    auto cn = db.Open();
    EXPECT_EQ(cn->Errors()->Count(), 0);
    // FID 1 already exists, so the primary key is violated.
    ComError e = RaisedBy([&] { cn->Execute("insert into T_Item (FID, FName) values (1, 'again')"); });
    EXPECT_EQ(e.Number(), automation::E_FAIL);
    EXPECT_EQ(static_cast<std::uint32_t>(e.Status()), 0x80004005u);
    EXPECT_EQ(e.Source(), "SQLite provider");
    EXPECT_NE(e.Description().find("UNIQUE"), std::string::npos) << e.Description();
    ASSERT_EQ(cn->Errors()->Count(), 1);
    auto error = cn->Errors()->Item(Variant(std::int32_t{0}));
    EXPECT_EQ(error->Number(), automation::E_FAIL);
    EXPECT_EQ(error->Source(), "SQLite provider");
    EXPECT_EQ(error->Description(), e.Description());
    EXPECT_EQ(error->NativeError(), 1555);  // SQLITE_CONSTRAINT_PRIMARYKEY
    EXPECT_EQ(error->SQLState(), "23000");
    EXPECT_EQ(error->GetProperty("SQLState"), Variant("23000"));
    EXPECT_EQ(RaisedBy([&] { cn->Errors()->Item(Variant(std::int32_t{1})); }).Number(), adErrItemNotFound);

    // A later success leaves the list as it was; Clear empties it; the next failure replaces it.
    cn->Execute("select FID from T_Item");
    EXPECT_EQ(cn->Errors()->Count(), 1);
    cn->Errors()->Clear();
    EXPECT_EQ(cn->Errors()->Count(), 0);
    // The table does not exist; the replacing error has SQLState 42000.
    RaisedBy([&] { cn->Execute("select nothing from T_Missing"); });
    ASSERT_EQ(cn->Errors()->Count(), 1);
    EXPECT_EQ(cn->Errors()->Item(Variant(std::int32_t{0}))->SQLState(), "42000");
}

// Properties answer by name in any case, with typed values; only the function bits named in the
// comments are checked. Refresh keeps the count, Close empties the collection, and Refresh then
// raises.
TEST_F(SqliteProviderObjects, PropertiesDescribeTheProvider) {
    auto cn = db.Open();
    auto props = cn->Properties();
    auto value = [&](const char* name) { return props->Item(Variant(name))->Value(); };
    EXPECT_EQ(value("DBMS Name"), Variant("SQLite"));
    // Only the version's leading part is checked.
    EXPECT_EQ(value("dbms version").ToString().substr(0, 3), "03.");
    EXPECT_EQ(value("Multiple Results"), Variant(std::int32_t{1}));
    EXPECT_EQ(value("Like Escape Clause"), Variant("Y"));
    EXPECT_EQ(value("Integrity Enhancement Facility"), Variant(true));
    EXPECT_EQ(value("Numeric Functions").ToInt32() & 0x1, 0x1);        // ABS
    EXPECT_EQ(value("String Functions").ToInt32() & 0x1050, 0x1050);   // LENGTH, LCASE, UCASE
    EXPECT_EQ(value("System Functions").ToInt32() & 0x4, 0x4);         // IFNULL
    EXPECT_EQ(value("Time/Date Functions").ToInt32() & 0x103, 0x103);  // NOW, CURDATE, YEAR
    EXPECT_EQ(props->Item(Variant("DBMS Name"))->Type(), adBSTR);
    EXPECT_EQ(RaisedBy([&] { props->Item(Variant("No Such Property")); }).Number(), adErrItemNotFound);
    const std::int32_t count = props->Count();
    props->Refresh();
    EXPECT_EQ(props->Count(), count);
    cn->Close();
    EXPECT_EQ(props->Count(), 0);
    EXPECT_EQ(RaisedBy([&] { props->Refresh(); }).Number(), adErrObjectClosed);
}

// Given a connect string, the Recordset opens its own Connection. The client cursor is reported
// static although forward-only was asked for. After ActiveConnection is set to null the rows stay
// navigable, and CursorLocation cannot change while the Recordset is open.
TEST_F(AdoObjects, RecordsetOpensItsOwnConnectionAndKeepsRowsWhenDisconnected) {
    auto rs = Recordset::New();
    rs->SetCursorLocation(adUseClient);
    rs->Open(Variant("select FID, FName from T_Item order by FID"), Variant(db.ConnectString()),
             adOpenForwardOnly, adLockReadOnly);
    ASSERT_TRUE(rs->ActiveConnection());
    EXPECT_EQ(rs->ActiveConnection()->State(), adStateOpen);
    EXPECT_EQ(rs->CursorType(), adOpenStatic);  // a client cursor is static
    EXPECT_EQ(rs->LockType(), adLockReadOnly);
    rs->SetActiveConnection(Variant(nullptr));
    EXPECT_FALSE(rs->ActiveConnection());
    rs->MoveLast();
    EXPECT_EQ(rs->Fields()->Item(Variant("FID"))->Value(), Variant(std::int32_t{3}));
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(RaisedBy([&] { rs->SetCursorLocation(adUseServer); }).Number(), adErrObjectOpen);
}

// Both a missing connection and a closed Connection raise adErrInvalidConnection.
TEST_F(AdoObjects, RecordsetWithoutConnectionCannotOpen) {
    auto rs = Recordset::New();
    EXPECT_EQ(RaisedBy([&] { rs->Open(Variant("select 1"), Variant::Missing()); }).Number(),
              adErrInvalidConnection);
    auto cn = db.Open();
    cn->Close();
    EXPECT_EQ(RaisedBy([&] { rs->Open(Variant("select 1"), Variant(cn)); }).Number(), adErrInvalidConnection);
}

// adCmdTable takes the text as a table name; the Recordset copies the connection's client cursor
// location and keeps that same Connection object as its ActiveConnection.
TEST_F(AdoObjects, RecordsetInheritsTheConnectionsCursorLocation) {
    auto cn = db.Open();
    cn->SetCursorLocation(adUseClient);
    auto rs = Recordset::New();
    rs->Open(Variant("T_Item"), Variant(cn), adOpenUnspecified, adLockUnspecified, adCmdTable);
    EXPECT_EQ(rs->CursorLocation(), adUseClient);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->ActiveConnection(), cn);
}

// Clear drops the idle sessions kept for this connect string. The idle counts show that Run leaves
// one session idle, Open takes it and Close gives it back. The AUTOINCREMENT insert makes
// @@IDENTITY read 1 as a Decimal.
TEST_F(AdoObjects, ClosedConnectionsGoBackToThePoolReset) {
    auto cs = ConnectionString::Parse(db.ConnectString());
    SessionPool::Instance().Clear(cs);
    db.Declare("CREATE TABLE T_Seq (FID INTEGER PRIMARY KEY AUTOINCREMENT, FName varchar(10) NULL)");
    db.Run("select count(*) from T_Seq");
    EXPECT_EQ(SessionPool::Instance().IdleCount(cs), 1u);
    {
        auto cn = db.Open();
        EXPECT_EQ(SessionPool::Instance().IdleCount(cs), 0u);
        auto rs = cn->Execute("insert into T_Seq (FName) values ('a')\nselect @@IDENTITY as id");
        EXPECT_EQ(rs->Fields()->Item(Variant("id"))->Value(), Variant(automation::Decimal::FromInt64(1)));
        cn->Close();
    }
    EXPECT_EQ(SessionPool::Instance().IdleCount(cs), 1u);
    // The same physical session, reset: no identity carries over to the next connection.
    auto rs = db.Open()->Execute("select @@IDENTITY as id");
    EXPECT_TRUE(rs->Fields()->Item(Variant("id"))->Value().IsNull());
}

}  // namespace
}  // namespace ado
