// A last-in first-out stack on a growable array (the number formatter builds digits on one).
#pragma once

#include <utility>

#include "vok/Array.h"

namespace vok {

template <class T>
class Stack : public Array<T, Allocator<T>> {
public:
    using Array<T, Allocator<T>>::Array;

    // The last element, removed from the stack; StackEmptyError when the stack is empty.
    T pop() {
        if (this->count == 0) throw StackEmptyError();
        T top = std::move(this->elements[this->count - 1]);
        this->removeElementAt(this->count - 1);
        return top;
    }
};

}  // namespace vok
