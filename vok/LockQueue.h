// A queue whose every access happens under its queue lock.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vok/LockGuard.h"
#include "vok/Locker.h"
#include "vok/Queue.h"

namespace vok {

template <class Item, class QueueType = Queue<Item>>
class LockQueue {
public:
    LockQueue() = default;
    LockQueue(const LockQueue&) = delete;
    LockQueue& operator=(const LockQueue&) = delete;

    void push(Item item) {
        LockGuard guard(queueLock_);
        queue_.push(std::move(item));
    }

    // The oldest item, or nothing when the queue is empty; emptiness is tested and the item
    // taken under one hold of the lock.
    std::optional<Item> tryPop() {
        LockGuard guard(queueLock_);
        if (queue_.isEmpty()) return std::nullopt;
        return queue_.pop();
    }

    std::uint32_t getCount() {
        LockGuard guard(queueLock_);
        return queue_.getCount();
    }

private:
    Locker queueLock_;
    QueueType queue_;
};

}  // namespace vok
