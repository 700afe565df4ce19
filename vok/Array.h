// The library's growable arrays: vok::Array over any element type, vok::PODarray over plain
// data (zero-filled storage) and vok::ArrayOfData, a raw byte buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#include "vok/ArrayAllocator.h"
#include "vok/ArrayBase.h"

namespace vok {

template <class T, class Alloc = Allocator<T>>
class Array : public ArrayBase<T, Alloc> {
public:
    using ArrayBase<T, Alloc>::ArrayBase;

    // Element i, growing the array (and the count) as needed; elements added on the way
    // have default values. IndexError when the array cannot reach i, AllocError when
    // memory runs out.
    T& getOrCreateElement(std::uint32_t i) { return this->growToElement(i); }

    // Appends at index count; returns the new element. The value may be an element of this
    // array: it is copied before the storage moves.
    T& push(const T& value) {
        if (this->count < this->capacity) return this->growToElement(this->count) = value;
        T copy(value);
        return push(std::move(copy));
    }
    T& push(T&& value) { return this->growToElement(this->count) = std::move(value); }

    // Index of the last element equal to value, -1 when there is none.
    int findLastElement(const T& value) const {
        return findLastWhere([&value](const T& element) { return element == value; });
    }

protected:
    template <class Matches>
    int findLastWhere(Matches matches) const {
        for (std::uint32_t i = this->count; i > 0; --i)
            if (matches(this->elements[i - 1])) return static_cast<int>(i - 1);
        return -1;
    }
};

template <class T>
class PODarray : public Array<T, PODallocator<T>> {
public:
    using Array<T, PODallocator<T>>::Array;

    // Appends n elements from data (which may point into this array itself).
    void appendData(const T* data, std::uint32_t n) {
        if (n == 0) return;
        const std::uint32_t old = this->count;
        const bool inside = std::less_equal<const T*>()(this->elements, data) &&
                            std::less<const T*>()(data, this->elements + this->count);
        const std::uint32_t offset = inside ? static_cast<std::uint32_t>(data - this->elements) : 0;
        if (static_cast<std::uint64_t>(old) + n > UINT32_MAX) throw IndexError();
        this->growToElement(old + n - 1);
        std::memmove(this->elements + old, inside ? this->elements + offset : data, n * sizeof(T));
    }
};

// A raw byte buffer.
class ArrayOfData : public PODarray<char> {
public:
    using PODarray<char>::PODarray;
};

}  // namespace vok
