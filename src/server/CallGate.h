#pragma once
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace server {

// Bounds how much of the server's work (component calls, logins, logouts) runs at once: Run
// runs a job on the calling thread (one of the server's connection threads) once fewer than
// `slots` jobs are running, and waits for a slot otherwise, in no particular order. Handing each
// job to threads of its own would cost two thread switches per request for nothing: a job holds
// its thread until it ends either way. A job's exception passes to Run's caller and frees its
// slot. Any thread.
class CallGate {
  public:
    explicit CallGate(std::size_t slots) : free_(slots) {}
    CallGate(const CallGate&) = delete;
    CallGate& operator=(const CallGate&) = delete;

    void Run(const std::function<void()>& job);

  private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t free_;
};

}  // namespace server
