// The call gate: how many jobs run at once, and a failing job's slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/CallGate.h"

namespace {

// Eight 100 ms jobs contend for the slots. All must finish, and the peak overlap must equal
// `slots` exactly, so both too few and too many concurrent jobs fail the test.
TEST(CallGateTest, NoMoreJobsRunAtOnceThanItHasSlots) {
    for (const std::size_t slots : {std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE(slots);
        server::CallGate gate(slots);
        std::atomic<int> running = 0, most = 0, done = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&] {
                gate.Run([&] {
                    const int now = ++running;
                    int seen = most;
                    // Raises `most` to `now` with a compare-and-swap loop. A failed exchange
                    // reloads `seen`, and the loop ends once any thread has recorded a peak at
                    // least as high.
                    while (now > seen && !most.compare_exchange_weak(seen, now)) {
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    --running;
                    ++done;
                });
            });
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(done, 8);
        EXPECT_EQ(most, static_cast<int>(slots));
    }
}

TEST(CallGateTest, AFailingJobPassesItsErrorOnAndFreesItsSlot) {
    server::CallGate gate(1);
    // The job's exception must reach the caller of Run with its type intact.
    EXPECT_THROW(gate.Run([] { throw std::runtime_error("job failed"); }), std::runtime_error);
    bool ran = false;
    gate.Run([&] { ran = true; });  // would wait for ever if the slot were still taken
    EXPECT_TRUE(ran);
}

}  // namespace
