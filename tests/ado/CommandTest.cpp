/*
 * Tests the Command object against a scratch database. It checks the Parameters collection, how
 * parameter values are converted on the way in and out, the errors raised for a wrongly typed or
 * missing value, a connection given as text, a Recordset opened on a command, and stored
 * procedures written in C++ through StoredProcedureRegistry. Commands' SetUp declares T_Item and
 * opens cn, and Make builds commands bound to cn, so provider errors can be read from
 * cn->Errors(). StoredProcedures registers sp_TestItems in SetUp and unregisters it in TearDown,
 * so each test of that fixture gets a fresh registration.
 */
#include <gtest/gtest.h>

#include "RaisedBy.h"
#include "ScratchDatabase.h"
#include "ado/AdoError.h"
#include "ado/Command.h"
#include "ado/FieldTypes.h"
#include "ado/Recordset.h"
#include "ado/StoredProcedures.h"
#include "automation/ComError.h"
#include "automation/Date.h"
#include "automation/Decimal.h"

namespace ado {
namespace {

using automation::ComError;
using automation::Decimal;
using automation::Variant;
using testsupport::RaisedBy;

class Commands : public ::testing::Test {
  protected:
    void SetUp() override {
        db.Declare(
            "CREATE TABLE T_Item (FID int NOT NULL PRIMARY KEY, FName varchar(20) NULL, FAmount "
            "decimal(18,2) "
            "NULL, FDate datetime NULL, FFlag bit NULL)");
        cn = db.Open();
    }
    // Every command made here runs on the fixture's cn.
    automation::Ref<Command> Make(const std::string& text, CommandTypeEnum type = adCmdText) {
        auto cmd = Command::New();
        cmd->SetActiveConnection(Variant(cn));
        cmd->SetCommandText(text);
        cmd->SetCommandType(type);
        return cmd;
    }
    testsupport::ScratchDatabase db;
    automation::Ref<Connection> cn;
};

TEST_F(Commands, ParametersCollectionAppendsFindsAndDeletes) {
    auto cmd = Command::New();
    // A new command defaults to a 30-second timeout and an unspecified command type.
    EXPECT_EQ(cmd->CommandTimeout(), 30);
    EXPECT_EQ(cmd->CommandType(), adCmdUnspecified);
    auto defaults = Command::CreateParameter();
    EXPECT_EQ(defaults->Type(), adEmpty);
    EXPECT_EQ(defaults->Direction(), adParamInput);
    EXPECT_EQ(defaults->Size(), 0);
    EXPECT_TRUE(defaults->Value().IsEmpty());

    auto params = cmd->Parameters();
    params->Append(
        Variant(Command::CreateParameter("First", adInteger, adParamInput, 0, Variant(std::int32_t{1}))));
    params->Append(Variant(Command::CreateParameter("Second", adVarChar, adParamOutput, 30)));
    params->Append(Variant(defaults));
    EXPECT_EQ(params->Count(), 3);
    // Parameter names match without regard to case.
    EXPECT_EQ(params->Item(Variant("second"))->Direction(), adParamOutput);
    EXPECT_EQ(params->Item(Variant("SECOND"))->Size(), 30);
    EXPECT_EQ(RaisedBy([&] { params->Item(Variant("Third")); }).Number(), adErrItemNotFound);
    // Appending a parameter object that is already in the collection is refused.
    EXPECT_EQ(RaisedBy([&] { params->Append(Variant(defaults)); }).Number(), adErrObjectInCollection);
    // Only Parameter objects can be appended; a Command is rejected as an invalid argument.
    EXPECT_EQ(RaisedBy([&] { params->Append(Variant(Command::New())); }).Number(), adErrInvalidArgument);

    // Deleting index 0 shifts the rest down, so "Second" becomes item 0.
    params->Delete(Variant(std::int32_t{0}));
    EXPECT_EQ(params->Count(), 2);
    EXPECT_EQ(params->Item(Variant(std::int32_t{0}))->Name(), "Second");
    while (params->Count() > 0) params->Delete(Variant(std::int32_t{0}));
    // Deleting from the emptied collection raises item-not-found.
    EXPECT_EQ(RaisedBy([&] { params->Delete(Variant(std::int32_t{0})); }).Number(), adErrItemNotFound);

    // CreateParameter by name, with its optional arguments left out.
    Variant made = cmd->Call("CreateParameter", {Variant("P"), Variant(std::int32_t{adDBTimeStamp})});
    auto p = made.As<Parameter>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Name(), "P");
    EXPECT_EQ(p->Type(), adDBTimeStamp);
    EXPECT_EQ(p->Direction(), adParamInput);
}

TEST_F(Commands, TypedParametersConvertAndRoundTrip) {
    auto insert = Make("insert into T_Item (FID, FName, FAmount, FDate, FFlag) values (?, ?, ?, ?, ?)");
    auto params = insert->Parameters();
    // At execute time each value is converted to the parameter's declared type: the text "7" to
    // the integer 7, 15 to the text "15", and -1 to true.
    params->Append(Variant(Command::CreateParameter("", adInteger, adParamInput, 0, Variant("7"))));
    params->Append(
        Variant(Command::CreateParameter("", adVarChar, adParamInput, 20, Variant(std::int32_t{15}))));
    params->Append(Variant(Command::CreateParameter("", adNumeric, adParamInput, 0, Variant(2.125))));
    params->Append(
        Variant(Command::CreateParameter("", adDBTimeStamp, adParamInput, 0, Variant("2024-02-29"))));
    params->Append(
        Variant(Command::CreateParameter("", adBoolean, adParamInput, 0, Variant(std::int32_t{-1}))));
    Variant affected;
    insert->Execute(&affected);
    EXPECT_EQ(affected, Variant(std::int32_t{1}));

    // Same values again by an array of values given to Execute; an empty value binds Null.
    automation::VariantArray values{0,
                                    {Variant(std::int32_t{8}), Variant(), Variant(Decimal::FromInt64(3)),
                                     Variant(*automation::Date::FromParts({2024, 3, 1})), Variant(false)}};
    const Variant array(values);
    // The array's values replace the appended parameters' values position by position, for this
    // execution only.
    insert->Execute(nullptr, &array);

    // Both rows pass the filter (2024-02-29 and 2024-03-01), so two rows come back in FID order, 7
    // then 8.
    auto select = Make("select FID, FName, FAmount, FDate, FFlag from T_Item where FDate >= ? order by FID");
    select->Parameters()->Append(Variant(
        Command::CreateParameter("", adDBTimeStamp, adParamInput, 0, Variant("2024-02-29 00:00:00"))));
    auto rs = select->Execute();
    ASSERT_EQ(rs->RecordCount(), 2);
    auto value = [&](const char* name) { return rs->Fields()->Item(Variant(name))->Value(); };
    EXPECT_EQ(value("FID"), Variant(std::int32_t{7}));
    EXPECT_EQ(value("FName"), Variant("15"));
    EXPECT_EQ(value("FAmount").Get<Decimal>().ToString(), "2.13");  // rounded half away from zero
    EXPECT_EQ(value("FDate"), Variant(*automation::Date::FromParts({2024, 2, 29})));
    EXPECT_EQ(value("FFlag"), Variant(true));
    // The second row holds the values from the array: a null name and an amount of 3 shown at the
    // column's scale.
    rs->MoveNext();
    EXPECT_TRUE(value("FName").IsNull());
    EXPECT_EQ(value("FAmount").Get<Decimal>().ToString(), "3.00");
    EXPECT_EQ(value("FFlag"), Variant(false));
}

TEST_F(Commands, ValueOfTheWrongTypeRaisesDataConversion) {
    auto cmd = Make("select FID from T_Item where FID = ?");
    cmd->Parameters()->Append(
        Variant(Command::CreateParameter("Key", adInteger, adParamInput, 0, Variant("seven"))));
    ComError e = RaisedBy([&] { cmd->Execute(); });
    EXPECT_EQ(e.Number(), adErrDataConversion);
    // The exact HRESULT status is checked alongside the ADO error number.
    EXPECT_EQ(static_cast<std::uint32_t>(e.Status()), 0x800A0D5Du);
    // The message names the parameter, "Key", whose value could not be converted.
    EXPECT_NE(e.Description().find("Key"), std::string::npos);
}

TEST_F(Commands, MissingParameterValuesAreAProviderError) {
    auto cmd = Make("select FID from T_Item where FID = ? and FName = ?");
    cmd->Parameters()->Append(
        Variant(Command::CreateParameter("", adInteger, adParamInput, 0, Variant(std::int32_t{1}))));
    // Two placeholders but only one parameter: the database rejects the statement, and its error
    // lands in cn's Errors with SQL state 07002.
    ComError e = RaisedBy([&] { cmd->Execute(); });
    EXPECT_EQ(e.Number(), automation::E_FAIL);
    EXPECT_EQ(cn->Errors()->Item(Variant(std::int32_t{0}))->SQLState(), "07002");
}

TEST_F(Commands, ActiveConnectionAsTextOpensOneOfItsOwn) {
    auto cmd = Command::New();
    // A command with no active connection cannot execute.
    EXPECT_EQ(RaisedBy([&] { cmd->Execute(); }).Number(), adErrInvalidConnection);
    // Given a connect string, the command opens a connection of its own, separate from cn.
    cmd->SetActiveConnection(Variant(db.ConnectString()));
    ASSERT_TRUE(cmd->ActiveConnection());
    EXPECT_NE(cmd->ActiveConnection(), cn);
    cmd->SetCommandText("insert into T_Item (FID) values (1)");
    cmd->Execute();
    EXPECT_EQ(db.Value("select count(*) from T_Item"), Variant(std::int32_t{1}));
    // Setting null clears the command's connection.
    cmd->SetActiveConnection(Variant(nullptr));
    EXPECT_FALSE(cmd->ActiveConnection());
}

TEST_F(Commands, RecordsetOpensOnACommand) {
    db.Run("insert into T_Item (FID, FName) values (1, 'one')");
    auto cmd = Make("select FName from T_Item where FID = ?");
    cmd->Parameters()->Append(
        Variant(Command::CreateParameter("", adInteger, adParamInput, 0, Variant(std::int32_t{1}))));
    auto rs = Recordset::New();
    // With the connection argument missing, the recordset takes the command's connection.
    rs->Open(Variant(cmd), Variant::Missing());
    EXPECT_EQ(rs->ActiveConnection(), cn);
    EXPECT_EQ(rs->Fields()->Item(Variant("FName"))->Value(), Variant("one"));
}

class StoredProcedures : public Commands {
  protected:
    void SetUp() override {
        Commands::SetUp();
        // Counts the items named like the input and answers the largest FID; the return value is
        // the count; the rows go back as a result.
        StoredProcedureRegistry::Register("sp_TestItems", [](ProcedureCall& call) {
            // Argument(0) is @Pattern: the RETURN_VALUE parameter is not counted among the
            // arguments.
            const Variant pattern = call.Argument(0).Value;
            BatchResult rows = call.Execute("select FID, FName from T_Item where FName like ? order by FID",
                                            std::span<const Variant>(&pattern, 1));
            const ResultSet& set = *rows.Results.at(0);
            // With "apple" (FID 1) and "apricot" (FID 5) matched in FID order, @Last gets 5, the
            // last row's FID; with no match it gets Null.
            call.Argument(1).Value = set.RowCount() ? set.At(set.RowCount() - 1, 0) : Variant::Null();
            // The return value is the match count, 2 in SetOutputsAndReturnRows.
            call.SetReturnValue(Variant(static_cast<std::int32_t>(set.RowCount())));
            // The matched rows become the recordset that Execute answers.
            call.Return(rows.Results[0]);
        });
    }
    void TearDown() override { StoredProcedureRegistry::Unregister("sp_TestItems"); }
};

TEST_F(StoredProcedures, SetOutputsAndReturnRows) {
    db.Run("insert into T_Item (FID, FName) values (1, 'apple')");
    db.Run("insert into T_Item (FID, FName) values (5, 'apricot')");
    db.Run("insert into T_Item (FID, FName) values (9, 'banana')");
    // The procedure name matches regardless of case: SP_TESTITEMS finds sp_TestItems.
    auto cmd = Make("SP_TESTITEMS", adCmdStoredProc);
    auto params = cmd->Parameters();
    params->Append(Variant(Command::CreateParameter("RETURN_VALUE", adInteger, adParamReturnValue)));
    params->Append(
        Variant(Command::CreateParameter("@Pattern", adVarChar, adParamInput, 20, Variant("ap%"))));
    params->Append(Variant(Command::CreateParameter("@Last", adInteger, adParamOutput)));
    auto rs = cmd->Execute();
    EXPECT_EQ(params->Item(Variant("RETURN_VALUE"))->Value(), Variant(std::int32_t{2}));
    EXPECT_EQ(params->Item(Variant("@last"))->Value(), Variant(std::int32_t{5}));
    ASSERT_EQ(rs->State(), adStateOpen);
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Fields()->Item(Variant("FName"))->Value(), Variant("apple"));
}

TEST_F(StoredProcedures, UnknownProcedureIsNamed) {
    auto cmd = Make("sp_Missing", adCmdStoredProc);
    ComError e = RaisedBy([&] { cmd->Execute(); });
    EXPECT_EQ(e.Number(), automation::E_FAIL);
    EXPECT_NE(e.Description().find("sp_Missing"), std::string::npos);
    // An unregistered name fails with native error 2812, and the message names the procedure.
    EXPECT_EQ(cn->Errors()->Item(Variant(std::int32_t{0}))->NativeError(), 2812);
}

}  // namespace
}  // namespace ado
