// Running a piece of work on a thread with a small stack: a reader that takes a stack frame per
// nesting level of its input overflows it (and the test program crashes) at a depth a test
// reaches with a modest input, where the process's main stack would hide the fault.
#pragma once

#include <pthread.h>

#include <exception>
#include <functional>
#include <stdexcept>

namespace vok::testing {

inline constexpr std::size_t smallStackBytes = 512 * 1024;

// Runs work there and waits for it; what it throws is thrown here.
inline void onASmallStack(const std::function<void()>& work) {
    struct Job {
        const std::function<void()>* work;
        std::exception_ptr error;
    } job{&work, nullptr};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, smallStackBytes);
    pthread_t thread;
    const int made = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            auto* j = static_cast<Job*>(argument);
            try {
                (*j->work)();
            } catch (...) {
                j->error = std::current_exception();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    if (made != 0) throw std::runtime_error("no thread with a small stack");
    pthread_join(thread, nullptr);
    if (job.error) std::rethrow_exception(job.error);
}

}  // namespace vok::testing
