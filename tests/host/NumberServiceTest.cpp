/*
 * Checks TakeNumber, which hands out the next key for a table: one past the table's largest key,
 * the seed for an empty table, then stepping by the increment. The counters are kept apart from
 * the data (on SQLite in a sibling .counters.db file), so a number survives the caller's rollback
 * and the service does not wait on the caller's write lock. Further tests cover concurrent takers,
 * refusals with their HRESULTs and their descriptions, and the 32-bit limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <set>
#include <thread>

#include "HostFixture.h"
#include "ado/Connection.h"
#include "automation/ComError.h"
#include "complus/Activation.h"
#include "complus/TransactionScope.h"
#include "host/SqliteNumberCounters.h"
#include "host/TakeNumber.h"

namespace {

using automation::Variant;
using NumberServiceTest = host_test::SuiteDatabaseTest;

TEST_F(NumberServiceTest, NumbersFollowTheLargestKeyOfTheTable) {
    host::TakeNumber service;
    // The demo's card items run up to FID 14.
    EXPECT_EQ(service.GetNextNumber(AdminDescriptor(), "T_FaCardItemDefine", 1, 1), 15);
    // The table name is matched without regard to case and both spellings share one counter, so 15
    // is followed by 16.
    EXPECT_EQ(service.GetNextNumber(AdminDescriptor(), "t_facarditemdefine", 1, 1), 16);
    EXPECT_EQ(service.GetNextNumber(AdminDescriptor(), "T_FaDeviceItemDefine", 1, 10), 17);
    // On SQLite the counters file must exist beside the database; the next line shows its name is
    // the database path with .db replaced by .counters.db.
    if (!IsPostgres()) EXPECT_TRUE(std::filesystem::exists(host::SqliteNumberCounters::CountersFileOf(database_->Path())));
    EXPECT_EQ(host::SqliteNumberCounters::CountersFileOf("/data/suite.db"), "/data/suite.counters.db");
}

TEST_F(NumberServiceTest, TheSeedStartsAnEmptyTable) {
    // Replaces the demo with a schema-only database, so the device table starts empty and the seed
    // applies.
    CreateDatabase(false);
    auto service = std::make_shared<host::TakeNumber>();
    automation::Args args{Variant(AdminDescriptor()), Variant("T_FaDeviceItemDefine"), Variant(100),
                          Variant(5)};
    EXPECT_EQ(service->Invoke("GetNextNumber", automation::InvokeKind::Method, args).ToInt32(), 100);
    // The second call adds the increment: 100 + 5 = 105.
    EXPECT_EQ(service->Invoke("GetNextNumber", automation::InvokeKind::Method, args).ToInt32(), 105);
    // A seed below the numbers given out does not go back.
    args[2] = Variant(-50);
    // The counter goes on from 105 + 5 = 110; the lower seed is ignored.
    EXPECT_EQ(service->Invoke("GetNextNumber", automation::InvokeKind::Method, args).ToInt32(), 110);
}

// The caller holds the database's write lock (it is inserting the row that needs the number) and
// then rolls back: the number service, made by ProgID as the component makes it, must answer at
// once, and the number stays taken.
TEST_F(NumberServiceTest, NumbersSurviveTheCallersRollbackWithoutWaitingForIt) {
    std::int32_t taken = 0;
    {
        complus::TransactionScope scope;
        // A second connection in the test's transaction takes the write lock with an update before
        // the service is asked.
        auto connection = ado::Connection::New();
        connection->Open(ConnectString());
        connection->Execute("UPDATE T_FaCardItemDefine SET FFull = 1 WHERE FID = 6");
        const automation::ObjectRef service = complus::CreateObject("QAVBase.TakeNumber");
        // Runs on another thread with a deadline, so a service that blocked on the caller's lock
        // fails the test instead of hanging it.
        auto number = std::async(std::launch::async, [&] {
            automation::Args args{Variant(AdminDescriptor()), Variant("T_FaCardItemDefine"), Variant(1), Variant(1)};
            return service->Invoke("GetNextNumber", automation::InvokeKind::Method, args).ToInt32();
        });
        ASSERT_EQ(number.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the service waited";
        taken = number.get();
        // The number is used for a row that the abort then removes along with the update.
        connection->Execute("INSERT INTO T_FaCardItemDefine (FID, FShowName) VALUES (" + std::to_string(taken) +
                            ", '临时项目')");
        scope.SetAbort();
    }
    // 15 follows the demo's largest key 14. After the rollback neither the row nor the update is
    // left, yet the next call gives 16, so 15 is not handed out again.
    EXPECT_EQ(taken, 15);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_FaCardItemDefine WHERE FID = 15"), "0");
    EXPECT_EQ(Scalar("SELECT FFull FROM T_FaCardItemDefine WHERE FID = 6"), "0");
    host::TakeNumber service;
    EXPECT_EQ(service.GetNextNumber(AdminDescriptor(), "T_FaCardItemDefine", 1, 1), 16);
}

TEST_F(NumberServiceTest, RowsWrittenByOtherMeansAreNotNumberedAgain) {
    host::TakeNumber service;
    // By the largest-key rule, 17 means the demo groups end at key 16.
    EXPECT_EQ(service.GetNextNumber(AdminDescriptor(), "T_FaGroup", 1, 1), 17);
    {
        auto connection = ado::Connection::New();
        connection->Open(ConnectString());
        // A row written past the counter without the service; the next number must jump to 41
        // rather than give 18.
        connection->Execute("INSERT INTO T_FaGroup (FID, FNumber, FName) VALUES (40, '05', '土地')");
    }
    EXPECT_EQ(service.GetNextNumber(AdminDescriptor(), "T_FaGroup", 1, 1), 41);
}

TEST_F(NumberServiceTest, ConcurrentTakersNeverShareANumber) {
    // t_Log is empty at the start and the seed is 1, so the 100 numbers must be exactly 1 to 100
    // with none repeated.
    constexpr int kThreads = 4, kEach = 25;
    std::vector<std::future<std::vector<std::int32_t>>> takers;
    for (int t = 0; t < kThreads; ++t)
        takers.push_back(std::async(std::launch::async, [&] {
            host::TakeNumber service;
            std::vector<std::int32_t> numbers;
            for (int i = 0; i < kEach; ++i)
                numbers.push_back(service.GetNextNumber(AdminDescriptor(), "t_Log", 1, 1));
            return numbers;
        }));
    std::set<std::int32_t> all;
    for (auto& taker : takers)
        for (std::int32_t n : taker.get()) EXPECT_TRUE(all.insert(n).second) << n << " was handed out twice";
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), kThreads * kEach);
}

// One refusal: table, increment, connection string to use instead of the test's, expected HRESULT,
// and a text the description must contain.
struct BadRequest {
    const char* table;
    std::int32_t increment;
    const char* connectString;  // null: the test's database
    automation::HRESULT number;
    const char* mentions;
};

void PrintTo(const BadRequest& r, std::ostream* os) {
    *os << r.table << " +" << r.increment;
}

class NumberServiceRefusalTest : public host_test::SuiteDatabaseTest,
                                 public ::testing::WithParamInterface<BadRequest> {};

TEST_P(NumberServiceRefusalTest, RefusesWithAnErrorNamingTheFault) {
    const BadRequest& c = GetParam();
    // A given connection string is wrapped in braces as in a real descriptor, with only a user ID
    // after it.
    const std::string descriptor =
        c.connectString ? "ConnectString={" + std::string(c.connectString) + "};UserID=1" : AdminDescriptor();
    host::TakeNumber service;
    try {
        service.GetNextNumber(descriptor, c.table, 1, c.increment);
        FAIL() << "a number was handed out";
    } catch (const automation::ComError& e) {
        EXPECT_EQ(e.Number(), c.number);
        EXPECT_EQ(e.Source(), "QAVBase.TakeNumber");
        EXPECT_NE(e.Description().find(c.mentions), std::string::npos) << e.Description();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, NumberServiceRefusalTest,
    ::testing::Values(
        BadRequest{"T_FaGroup; DROP TABLE t_User", 1, nullptr, automation::E_INVALIDARG, "no table name"},
        BadRequest{"T_NoSuchTable", 1, nullptr, automation::E_INVALIDARG, "T_NoSuchTable"},
        BadRequest{"T_FaGroup", 0, nullptr, automation::E_INVALIDARG, "positive"},
        BadRequest{"T_FaGroup", 1, "Provider=Oracle;Data Source=x", automation::E_INVALIDARG, "Oracle"},
        BadRequest{"T_FaGroup", 1, "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x;User ID=u",
                   automation::E_FAIL, "Cannot take a number of T_FaGroup"},
        BadRequest{"T_FaGroup", 1, "Provider=SQLite;Data Source=:memory:", automation::E_INVALIDARG,
                   "in-memory"}));

TEST_F(NumberServiceTest, NumbersBeyondThirtyTwoBitsAreRefused) {
    host::TakeNumber service;
    // A seed two below INT32_MAX leaves room for two numbers; the third would pass 32 bits and
    // must fail with DISP_E_OVERFLOW instead of wrapping.
    EXPECT_EQ(service.GetNextNumber(AdminDescriptor(), "t_Log", 2147483646, 1), 2147483646);
    EXPECT_EQ(service.GetNextNumber(AdminDescriptor(), "t_Log", 1, 1), 2147483647);
    try {
        service.GetNextNumber(AdminDescriptor(), "t_Log", 1, 1);
        FAIL() << "the numbers went past 32 bits";
    } catch (const automation::ComError& e) {
        EXPECT_EQ(e.Number(), automation::DISP_E_OVERFLOW);
    }
}

}  // namespace
