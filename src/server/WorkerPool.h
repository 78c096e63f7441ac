#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

// A fixed number of threads that run the server's work (component calls, logins): at most that
// many run at once whatever the number of connections, and each job runs wholly on one of them.
// Run blocks its caller until the job has run there and passes its exception on. The destructor
// runs the jobs already queued, then joins. Run may be called from any thread.
class WorkerPool {
  public:
    explicit WorkerPool(std::size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    std::size_t Size() const { return threads_.size(); }
    void Run(const std::function<void()>& job);

  private:
    void Work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace server
