/*
 * Runs jobs on a fixed set of threads that share one queue, guarded by mutex_ and signalled
 * through ready_. Run wraps the job in a packaged task, queues it and waits on its future, which
 * also carries any exception back. Work takes jobs until stopping_ is set and the queue is empty.
 */
#include "server/WorkerPool.h"

#include <exception>
#include <future>

namespace server {

WorkerPool::WorkerPool(std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void WorkerPool::Run(const std::function<void()>& job) {
    std::packaged_task<void()> task(job);
    auto done = task.get_future();
    {
        std::lock_guard lock(mutex_);
        // The lambda holds the local task by reference; this works only because Run waits in
        // done.get() until the task has run.
        jobs_.emplace_back([&task] { task(); });
    }
    ready_.notify_one();
    done.get();
}

void WorkerPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Once stopping_ is set, a worker keeps draining and leaves only on an empty queue.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace server
