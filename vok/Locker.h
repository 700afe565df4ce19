// A recursive lock with a time-out. The holder may lock again at once as often as it likes and
// frees the lock with as many unlocks; waiters get no fairness and no order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vok {

class Locker {
public:
    Locker() = default;
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

    // True when the calling thread holds the lock (once more) on return; false when it could
    // not be had within timeoutMs milliseconds (negative: no limit; 0: no wait at all).
    bool lock(std::int32_t timeoutMs);

    // Releases one level; does nothing when the calling thread is not the holder.
    void unlock();

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;  // no thread when free
    std::int32_t count_ = 0;
};

}  // namespace vok
