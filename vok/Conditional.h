// An auto-reset event: signal() leaves one pending signal (signals given before anybody waits
// merge into one), and the wait that sees it consumes it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vok {

class Conditional {
public:
    Conditional() = default;
    Conditional(const Conditional&) = delete;
    Conditional& operator=(const Conditional&) = delete;

    void signal();

    // Waits up to timeoutMs milliseconds (negative: no limit). True when a signal was consumed,
    // false when the time ran out.
    bool wait(std::int32_t timeoutMs);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};

}  // namespace vok
