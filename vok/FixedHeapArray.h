// A heap array of a fixed number of default-constructed elements, made once. The elements
// never move, so they may be threads.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "vok/exceptions.h"

namespace vok {

template <class T>
class FixedHeapArray {
public:
    // AllocError when memory runs out.
    explicit FixedHeapArray(std::uint32_t count) : elements_(new (std::nothrow) T[count]()), count_(count) {
        if (!elements_) throw AllocError();
    }

    std::uint32_t getCount() const noexcept { return count_; }

    // IndexError beyond the count.
    T& operator[](std::uint32_t i) {
        if (i >= count_) throw IndexError();
        return elements_[i];
    }

    T* begin() noexcept { return elements_.get(); }
    T* end() noexcept { return elements_.get() + count_; }

private:
    std::unique_ptr<T[]> elements_;
    std::uint32_t count_;
};

}  // namespace vok
