// An auto-reset event: signal() leaves one pending signal (signals given before anybody waits
// merge into one), and the wait that sees it consumes it; a signal releases at most one waiter.
// A signal handed to a sleeping waiter costs one wake-up and that waiter's one wait.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstdint>

namespace vok {

class Conditional {
public:
    Conditional();
    ~Conditional();
    Conditional(const Conditional&) = delete;
    Conditional& operator=(const Conditional&) = delete;

    void signal();

    // Waits up to timeoutMs milliseconds on the monotonic clock (negative: no limit; 0: only a
    // signal that is already pending). True when a signal was consumed, false when the time ran
    // out.
    bool wait(std::int32_t timeoutMs);

private:
    // Takes the semaphore's post within the time; false when the time ran out first.
    bool takePost(std::int32_t timeoutMs);

    // Set from the signal that posts until the waiter that took the post clears it.
    std::atomic<bool> signalled_{false};
    // Holds at most one post.
    sem_t posted_;
};

}  // namespace vok
