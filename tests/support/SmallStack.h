#pragma once
// Runs a piece of a test on a thread with the small stack of a server's worker (256 KiB), so that
// a test shows that deep input ends in a clean error there, never in a crash.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>

#include "automation/ComError.h"

namespace testsupport {

inline constexpr std::size_t kWorkerStackBytes = 256 * 1024;

// Runs `body` on a thread with a stack of `stackBytes` and hands back what it raised (null when it
// raised nothing).
inline std::exception_ptr OnSmallStack(const std::function<void()>& body, std::size_t stackBytes = kWorkerStackBytes) {
    struct Job {
        const std::function<void()>& body;
        std::exception_ptr raised;
    } job{body, nullptr};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        [](void* state) -> void* {
            auto& job = *static_cast<Job*>(state);
            try {
                job.body();
            } catch (...) {
                job.raised = std::current_exception();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(created, 0);
    if (created == 0) pthread_join(thread, nullptr);
    return job.raised;
}

// The error `body` raised on a small stack; fails the test when it raised none or something else.
inline automation::ComError RaisedOnSmallStack(const std::function<void()>& body) {
    const std::exception_ptr raised = OnSmallStack(body);
    try {
        if (raised) std::rethrow_exception(raised);
    } catch (const automation::ComError& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "raised " << e.what();
        return automation::ComError(0);
    }
    ADD_FAILURE() << "no error raised";
    return automation::ComError(0);
}

}  // namespace testsupport
