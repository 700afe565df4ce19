#include "vok/Conditional.h"

#include <chrono>

namespace vok {

void Conditional::signal() {
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    changed_.notify_one();
}

bool Conditional::wait(std::int32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    auto isSignalled = [this] { return signalled_; };
    if (timeoutMs < 0)
        changed_.wait(lock, isSignalled);
    else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSignalled))
        return false;
    signalled_ = false;
    return true;
}

}  // namespace vok
