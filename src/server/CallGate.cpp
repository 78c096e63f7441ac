/*
 * Runs jobs on the caller's thread and caps how many run at once with a counter guarded by a mutex
 * and signalled through a condition variable.
 */
#include "server/CallGate.h"

namespace server {

void CallGate::Run(const std::function<void()>& job) {
    {
        std::unique_lock lock(mutex_);
        // With zero slots, every Run waits here without end.
        freed_.wait(lock, [this] { return free_ > 0; });
        --free_;
    }
    // The destructor gives the slot back whether job returns or throws. It wakes one waiter after
    // the lock is released.
    struct Release {
        CallGate& gate;
        ~Release() {
            {
                std::lock_guard lock(gate.mutex_);
                ++gate.free_;
            }
            gate.freed_.notify_one();
        }
    } release{*this};
    job();
}

}  // namespace server
