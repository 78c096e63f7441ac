// Eight threads writing and reading through enlisted transactions at once, on either backend:
// every committed row is there exactly once, rolled-back rows are not, and nobody deadlocks
// (SQLite's writers wait for each other; PostgreSQL's lock rows).
#include <gtest/gtest.h>

#include <thread>

#include "ScratchDatabase.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"
#include "complus/TransactionScope.h"

namespace {

using automation::Variant;

constexpr int kThreads = 8;
constexpr int kTransactions = 12;  // per thread; every third one rolls back
constexpr int kRowsPerTransaction = 3;

// Each thread runs transactions that insert rows of their own, bump a shared counter (the
// writers of that one row queue up behind each other) and read their own rows back; every
// third transaction votes to abort.
void Hammer(const std::string& connectString, int thread, std::atomic<int>& failures) {
    for (int t = 0; t < kTransactions; ++t) {
        try {
            complus::TransactionScope scope;
            for (int r = 0; r < kRowsPerTransaction; ++r) {
                auto cn = ado::Connection::New();
                cn->Open(connectString);
                const int seq = t * kRowsPerTransaction + r;
                cn->Execute("insert into T_Entry (FThread, FSeq, FText) values (" + std::to_string(thread) +
                            ", " + std::to_string(seq) + ", 'row')");
                cn->Execute("update T_Counter set FValue = FValue + 1 where FID = 1");
                auto seen =
                    cn->Execute("select count(*) from T_Entry where FThread = " + std::to_string(thread) +
                                " and FSeq >= " + std::to_string(t * kRowsPerTransaction));
                if (seen->Fields()->Item(Variant(std::int32_t{0}))->Value().ToInt32() != r + 1) ++failures;
            }
            if (t % 3 == 2)
                scope.SetAbort();
            else
                scope.SetComplete();
        } catch (const automation::ComError& e) {
            ADD_FAILURE() << "thread " << thread << ", transaction " << t << ": " << e.Description();
            ++failures;
        }
    }
}

void RunEightThreads(const std::string& connectString) {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(Hammer, connectString, i, std::ref(failures));
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);

    auto cn = ado::Connection::New();
    cn->Open(connectString);
    const int committed = kThreads * (kTransactions - kTransactions / 3) * kRowsPerTransaction;
    auto count = [&](const std::string& sql) {
        return cn->Execute(sql)->Fields()->Item(Variant(std::int32_t{0}))->Value().ToInt32();
    };
    EXPECT_EQ(count("select count(*) from T_Entry"), committed);
    EXPECT_EQ(count("select FValue from T_Counter where FID = 1"), committed);
    // No row of an aborted transaction (the third, sixth ... of every thread) survived.
    EXPECT_EQ(count("select count(*) from T_Entry where (FSeq / 3) % 3 = 2"), 0);
}

// On the backend of the run: SQLite, whose writers wait for each other, or PostgreSQL.
TEST(Concurrency, EightEnlistedWriters) {
    testsupport::ScratchDatabase db;
    db.Declare(
        "CREATE TABLE T_Entry (FThread int NOT NULL, FSeq int NOT NULL, FText varchar(20), "
        "PRIMARY KEY (FThread, FSeq)); CREATE TABLE T_Counter (FID int PRIMARY KEY, FValue int);"
        "INSERT INTO T_Counter VALUES (1, 0)");
    RunEightThreads(db.ConnectString());
}

}  // namespace
