// A first-in first-out queue on the linked list (connections waiting for a worker, for one).
#pragma once

#include <utility>

#include "vok/List.h"

namespace vok {

template <class T>
class Queue : public List<T> {
public:
    void push(T value) { this->appendValue(std::move(value)); }

    // The oldest value, its entry removed and deleted; QueueEmptyError when the queue is empty.
    T pop() {
        auto* item = this->getFirst();
        if (item == nullptr) throw QueueEmptyError();
        T value = std::move(item->value);
        this->remove(item);
        return value;
    }
};

}  // namespace vok
