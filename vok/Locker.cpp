/*
 * A recursive timed lock: owner_ and count_ change only under mutex_, and waiters sleep on
 * released_ until owner_ is no thread.
 */
#include "vok/Locker.h"

#include <chrono>

namespace vok {

bool Locker::lock(std::int32_t timeoutMs) {
    const auto me = std::this_thread::get_id();
    std::unique_lock guard(mutex_);
    if (owner_ == me) {
        ++count_;
        return true;
    }
    auto isFree = [this] { return owner_ == std::thread::id(); };
    if (timeoutMs < 0)
        released_.wait(guard, isFree);
    else if (!released_.wait_for(guard, std::chrono::milliseconds(timeoutMs), isFree))
        return false;
    owner_ = me;
    count_ = 1;
    return true;
}

void Locker::unlock() {
    {
        std::lock_guard guard(mutex_);
        if (owner_ != std::this_thread::get_id() || --count_ > 0) return;
        owner_ = std::thread::id();
    }
    // Notified after mutex_ is let go, so the woken waiter can take it at once.
    released_.notify_one();
}

}  // namespace vok
