/*
 * Tests helpers that run SQL with ? placeholders, bound from a list of parameter specs.
 * MakeParamSpec builds each three-item array of ADO type, size and value. BindParamSpecs appends
 * the specs to a command, ExecParamCommand runs it and returns the rows affected, and
 * OpenParamRecordset returns rows. Each test uses a scratch table, T_Param, that SetUp declares,
 * along with a connection opened on it.
 */
#include <gtest/gtest.h>

#include "ScratchDatabase.h"
#include "ado/Command.h"
#include "ado/Parameters.h"
#include "automation/ComError.h"
#include "frame/ErrorSource.h"
#include "ledger/ParameterisedCommands.h"

namespace {

using automation::ComError;
using automation::Variant;
using automation::VariantArray;
using namespace dozud;

// Wraps the specs in a zero-based VariantArray, the list form the helpers take.
Variant List(std::vector<Variant> specs) {
    return Variant(VariantArray{0, std::move(specs)});
}

class ParameterisedCommandsTest : public testing::Test {
  protected:
    void SetUp() override {
        db.Declare(
            "CREATE TABLE T_Param (FID int NOT NULL, FName varchar(40) NULL, FAmount decimal(18,2) NULL)");
        cn = db.Open();
    }
    // Binds the ID, name and amount in column order and returns the affected row count, 1 for a
    // single insert.
    std::int32_t Insert(std::int32_t id, Variant name, Variant amount) {
        return ExecParamCommand("INSERT INTO T_Param (FID, FName, FAmount) VALUES (?, ?, ?)",
                                List({MakeParamSpec(ado::adInteger, 0, Variant(id)),
                                      MakeParamSpec(ado::adVarChar, 40, std::move(name)),
                                      MakeParamSpec(ado::adNumeric, 0, std::move(amount))}),
                                cn);
    }

    testsupport::ScratchDatabase db;
    automation::Ref<ado::Connection> cn;
};

TEST_F(ParameterisedCommandsTest, MakeParamSpecIsTheThreeItemArray) {
    const auto spec = MakeParamSpec(ado::adVarChar, 20, Variant("x")).Get<VariantArray>();
    EXPECT_EQ(spec.lowerBound, 0);
    ASSERT_EQ(spec.items.size(), 3u);
    EXPECT_EQ(spec.items[0], Variant(std::int32_t{ado::adVarChar}));
    EXPECT_EQ(spec.items[1], Variant(std::int32_t{20}));
    EXPECT_EQ(spec.items[2], Variant("x"));
}

TEST_F(ParameterisedCommandsTest, ExecutesWithTheValuesInOrderAndCountsRows) {
    EXPECT_EQ(Insert(1, Variant("O'Neil"), Variant(12.5)), 1);
    EXPECT_EQ(Insert(2, Variant(""), Variant(3)), 1);  // the empty text binds Null
    EXPECT_EQ(db.Value("SELECT FName FROM T_Param WHERE FID = 1"), Variant("O'Neil"));
    EXPECT_EQ(db.Value("SELECT count(*) FROM T_Param WHERE FID = 2 AND FName IS NULL").ToInt32(), 1);
    // Both rows have FID > 0, so the update counts 2.
    EXPECT_EQ(ExecParamCommand("UPDATE T_Param SET FAmount = ? WHERE FID > ?",
                               List({MakeParamSpec(ado::adNumeric, 0, Variant(1)),
                                     MakeParamSpec(ado::adInteger, 0, Variant(0))}),
                               cn),
              2);
}

TEST_F(ParameterisedCommandsTest, ElementsOfAnotherLengthAreSkippedAndNoArrayBindsNothing) {
    auto command = ado::Command::New();
    // Only the three-item elements are bound: the first and third elements have two and four items
    // and are skipped. The last element has lower bound 1, which shows that the item count
    // decides, not the bounds.
    BindParamSpecs(*command, List({Variant(VariantArray{1, {Variant(3), Variant(0)}}),
                                   MakeParamSpec(ado::adInteger, 4, Variant(5)),
                                   Variant(VariantArray{0, {Variant(3), Variant(0), Variant(1), Variant(2)}}),
                                   Variant(VariantArray{1, {Variant(200), Variant(10), Variant("")}})}));
    ASSERT_EQ(command->Parameters()->Count(), 2);
    // Parameters are indexed from 0. Each bound parameter is unnamed and input-only.
    const auto& first = command->Parameters()->Item(Variant(0));
    EXPECT_EQ(first->Type(), ado::adInteger);
    EXPECT_EQ(first->Size(), 4);
    EXPECT_EQ(first->Direction(), ado::adParamInput);
    EXPECT_EQ(first->Value(), Variant(5));
    EXPECT_TRUE(first->Name().empty());
    const auto& second = command->Parameters()->Item(Variant(1));
    EXPECT_EQ(second->Type(), ado::adVarChar);
    // The empty text of the last element binds as Null.
    EXPECT_TRUE(second->Value().IsNull());

    // A value that is not an array, or an empty value, binds nothing and raises no error.
    BindParamSpecs(*command, Variant("not a list"));
    BindParamSpecs(*command, Variant());
    EXPECT_EQ(command->Parameters()->Count(), 2);

    ClearCommandParameters(*command);
    EXPECT_EQ(command->Parameters()->Count(), 0);
    // A second clear on an empty collection raises no error.
    ClearCommandParameters(*command);  // nothing left to clear
}

TEST_F(ParameterisedCommandsTest, AnElementThatIsNoArrayIsATypeMismatch) {
    dozud::SetErrorSource("Ledger.Test");
    auto command = ado::Command::New();
    try {
        // Element 1, zero-based, is the number 7. The error names that position and takes the
        // source set just before.
        BindParamSpecs(*command, List({MakeParamSpec(ado::adInteger, 0, Variant(1)), Variant(7)}));
        ADD_FAILURE() << "bound a number as a parameter description";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), automation::errTypeMismatch);
        EXPECT_EQ(e.Source(), "Ledger.Test");
        EXPECT_NE(e.Description().find("description 1"), std::string::npos) << e.Description();
    }
}

TEST_F(ParameterisedCommandsTest, OpenParamRecordsetAnswersDisconnectedRows) {
    Insert(1, Variant("a"), Variant(1));
    Insert(2, Variant("b"), Variant(2));
    Insert(3, Variant("c"), Variant(3));
    // Only FID 2 passes, because FID 3 also has FID >= 2 but its name is "c".
    const auto rs = OpenParamRecordset(
        "SELECT FID, FName FROM T_Param WHERE FID >= ? AND FName <> ? ORDER BY FID",
        List({MakeParamSpec(ado::adInteger, 0, Variant(2)), MakeParamSpec(ado::adVarChar, 10, Variant("c"))}),
        cn);
    // The rows come back disconnected: no active connection, a client cursor, and read-only
    // locking.
    EXPECT_FALSE(rs->ActiveConnection());
    EXPECT_EQ(rs->CursorLocation(), ado::adUseClient);
    EXPECT_EQ(rs->LockType(), ado::adLockReadOnly);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields()->Item(Variant("FName"))->Value(), Variant("b"));
}

TEST_F(ParameterisedCommandsTest, DatabaseErrorsPassOn) {
    // The missing table's database error reaches the caller as a ComError.
    EXPECT_THROW(ExecParamCommand("INSERT INTO T_Missing VALUES (?)",
                                  List({MakeParamSpec(ado::adInteger, 0, Variant(1))}), cn),
                 ComError);
}

}  // namespace
