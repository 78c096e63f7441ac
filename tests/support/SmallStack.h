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

// A server's worker has 256 KiB. Unoptimised builds with AddressSanitizer have frames several
// times larger than the optimised build's, so there the stack grows alike and a test checks the
// same limits as in the build that runs in production.
#if defined(__SANITIZE_ADDRESS__)
#define CARDITEM_TEST_STACK_SCALE 4
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CARDITEM_TEST_STACK_SCALE 4
#endif
#endif
#ifndef CARDITEM_TEST_STACK_SCALE
#define CARDITEM_TEST_STACK_SCALE 1
#endif
inline constexpr std::size_t kWorkerStackBytes = CARDITEM_TEST_STACK_SCALE * 256 * 1024;

// Runs `body` on a thread with a stack of `stackBytes` and hands back what it raised (null when it
// raised nothing).
inline std::exception_ptr OnSmallStack(const std::function<void()>& body,
                                       std::size_t stackBytes = kWorkerStackBytes) {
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
