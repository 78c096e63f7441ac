#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "ScratchDatabase.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "complus/TransactionScope.h"

namespace ado {
namespace {

using automation::Variant;

class Enlistment : public ::testing::Test {
  protected:
    void SetUp() override {
        db.Declare(
            "CREATE TABLE T_Log (FID int NOT NULL PRIMARY KEY, FText varchar(20) NULL);\n"
            "CREATE TABLE T_Card (FID int NOT NULL PRIMARY KEY, FAmount decimal(18,2) NULL)");
        db.Run("insert into T_Card (FID, FAmount) values (1, 1.5)");
    }
    // Rows of T_Log as a connection outside every transaction sees them (another thread has no
    // current transaction).
    std::int32_t OutsideCount() {
        return std::async(std::launch::async,
                          [&] { return db.Value("select count(*) from T_Log").ToInt32(); })
            .get();
    }
    // Three connections of one transaction, each writing one row.
    void WriteThree() {
        for (int i = 1; i <= 3; ++i) {
            auto cn = db.Open();
            EXPECT_TRUE(cn->Enlisted());
            cn->Execute("insert into T_Log (FID, FText) values (" + std::to_string(i) + ", 'row')");
            // Every connection of the transaction sees what the earlier ones wrote.
            EXPECT_EQ(cn->Execute("select count(*) as n from T_Log")->Fields()->Item(Variant("n"))->Value(),
                      Variant(std::int32_t{i}));
        }
    }
    testsupport::ScratchDatabase db;
};

TEST_F(Enlistment, ConnectionsOfATransactionCommitTogether) {
    {
        complus::TransactionScope scope;
        WriteThree();
        EXPECT_EQ(OutsideCount(), 0);
        scope.SetComplete();
    }
    EXPECT_EQ(OutsideCount(), 3);
}

TEST_F(Enlistment, ConnectionsOfATransactionRollBackTogether) {
    {
        complus::TransactionScope scope;
        WriteThree();
        scope.SetAbort();
    }
    EXPECT_EQ(OutsideCount(), 0);
    EXPECT_FALSE(db.Open()->Enlisted());
}

TEST_F(Enlistment, ConnectionKeptBeyondItsTransactionCannotBeUsed) {
    automation::Ref<Connection> kept;
    {
        complus::TransactionScope scope;
        kept = db.Open();
        kept->Execute("insert into T_Log (FID) values (1)");
        scope.SetComplete();
    }
    try {
        kept->Execute("select count(*) from T_Log");
        ADD_FAILURE() << "a connection of an ended transaction ran a statement";
    } catch (const automation::ComError& e) {
        EXPECT_EQ(e.Number(), automation::E_FAIL);
        EXPECT_EQ(kept->Errors()->Item(Variant(std::int32_t{0}))->SQLState(), "25000");
    }
    EXPECT_EQ(OutsideCount(), 1);
}

TEST_F(Enlistment, RolledBackSchemaChangesLeaveTheDatabaseConsistent) {
    {
        complus::TransactionScope scope;
        auto cn = db.Open();
        cn->Execute("insert into T_Log (FID) values (1)");
        cn->Execute("alter table T_Card alter column FAmount decimal(18,4)");
        cn->Execute("alter table T_Log add FExtra int null");
        cn->Execute("update T_Log set FExtra = 5");
        EXPECT_EQ(cn->Execute("select * from T_Log")->Fields()->Count(), 3);
        EXPECT_EQ(
            cn->Execute("select FAmount from T_Card")->Fields()->Item(Variant("FAmount"))->NumericScale(), 4);
        // Outside the transaction SQLite reads the committed schema; PostgreSQL, like the server,
        // makes a reader of an altered table wait for the transaction's end.
        if (!db.IsPostgres())
            EXPECT_EQ(std::async(std::launch::async,
                                 [&] { return db.Open()->Execute("select * from T_Log")->Fields()->Count(); })
                          .get(),
                      2);
        scope.SetAbort();
    }
    auto cn = db.Open();
    EXPECT_EQ(cn->Execute("select * from T_Log")->Fields()->Count(), 2);
    auto amount = cn->Execute("select FAmount from T_Card")->Fields()->Item(Variant("FAmount"));
    EXPECT_EQ(amount->NumericScale(), 2);
    EXPECT_EQ(amount->Value().Get<automation::Decimal>().ToString(), "1.50");
    EXPECT_THROW(cn->Execute("select FExtra from T_Log"), automation::ComError);

    if (!db.IsPostgres()) EXPECT_EQ(db.Scalar("pragma integrity_check"), "ok");

    // The same schema change committed this time is seen by every connection.
    {
        complus::TransactionScope scope;
        db.Run("alter table T_Log add FExtra int null");
        scope.SetComplete();
    }
    EXPECT_EQ(cn->Execute("select * from T_Log")->Fields()->Count(), 3);
}

// A writer outside the transaction that changes the row the transaction changed waits for the
// commit and then builds on it: no update is lost (SQLite's writers wait for the database,
// PostgreSQL's for the row).
TEST_F(Enlistment, AWriterOutsideWaitsForTheTransaction) {
    std::promise<void> started;
    std::future<std::string> outside;
    {
        complus::TransactionScope scope;
        db.Run("update T_Card set FAmount = FAmount + 1 where FID = 1");
        outside = std::async(std::launch::async, [&] {
            started.set_value();
            db.Open()->Execute("update T_Card set FAmount = FAmount * 2 where FID = 1");  // waits for the commit
            return db.Value("select FAmount from T_Card where FID = 1").Get<automation::Decimal>().ToString();
        });
        started.get_future().wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        scope.SetComplete();
    }
    EXPECT_EQ(outside.get(), "5.00");
}

}  // namespace
}  // namespace ado
