// A locked queue whose pop waits for an item. One popper at a time waits (the pop lock); a
// push signals the not-empty event. Lock order: the pop lock before the queue lock, and the
// queue lock is never held while waiting.
#pragma once

#include <chrono>
#include <cstdint>
#include <utility>

#include "vok/Conditional.h"
#include "vok/LockGuard.h"
#include "vok/LockQueue.h"
#include "vok/Locker.h"
#include "vok/exceptions.h"

namespace vok {

template <class Item>
class BlockedQueue : public LockQueue<Item> {
public:
    void push(Item item) {
        LockQueue<Item>::push(std::move(item));
        notEmpty_.signal();
    }

    // The oldest item; TimeoutException ("Timeout") when none arrives within timeoutMs
    // milliseconds (negative: no limit; 0: only an item that is already there). The time
    // spent waiting for the pop lock counts against the time-out.
    Item pop(std::int32_t timeoutMs) {
        using Clock = std::chrono::steady_clock;
        const auto started = Clock::now();
        LockGuard popGuard(popLock_, timeoutMs);
        if (!popGuard.locked()) throw TimeoutException();
        for (;;) {
            if (auto item = this->tryPop()) return std::move(*item);
            std::int32_t left = -1;
            if (timeoutMs >= 0) {
                const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
                if (elapsed.count() >= timeoutMs) throw TimeoutException();
                left = static_cast<std::int32_t>(timeoutMs - elapsed.count());
            }
            // A push after the test above leaves the event signalled, so no wake-up is lost;
            // two pushes that signal it once still give two items, as the queue is tested
            // before every wait.
            notEmpty_.wait(left);
        }
    }

private:
    Conditional notEmpty_;
    Locker popLock_;
};

}  // namespace vok
