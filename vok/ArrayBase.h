// The element count that every container of the library carries, and the storage half of
// the growable arrays: element pointer, capacity and growth step, the growth rule, capacity
// changes, checked element access and removal.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "vok/ArrayAllocator.h"
#include "vok/exceptions.h"

namespace vok {

class Container {
public:
    std::uint32_t getCount() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }

protected:
    std::uint32_t count = 0;
};

// Capacity for a request of n elements: chunk = max(n / 8, growth step, 32), then the next
// multiple of the chunk above n (32 -> 64, 100 -> 128, 1000 -> 1125). Under the default
// growth step a small array starts small: below 32 elements the next power of two above n,
// at least 4 (1 -> 4, 5 -> 8, 31 -> 32), so that many small arrays cost what they hold.
std::uint32_t grownCapacity(std::uint32_t n, std::uint32_t growthStep) noexcept;

template <class T, class Alloc = Allocator<T>>
class ArrayBase : public Container {
public:
    using value_type = T;
    static constexpr std::uint32_t defaultGrowthStep = 32;

    ArrayBase() noexcept = default;
    explicit ArrayBase(std::uint32_t growthStep) noexcept : growthStep(growthStep) {}
    // Delegates first, so that the destructor releases the storage should a copy throw.
    ArrayBase(const ArrayBase& other) : ArrayBase(other.growthStep) {
        if (other.capacity == 0) return;
        elements = allocateOrThrow(other.capacity);
        capacity = other.capacity;
        std::copy(other.elements, other.elements + other.count, elements);
        count = other.count;
    }
    ArrayBase(ArrayBase&& other) noexcept { swap(other); }
    ArrayBase& operator=(const ArrayBase& other) {
        ArrayBase copy(other);
        swap(copy);
        return *this;
    }
    ArrayBase& operator=(ArrayBase&& other) noexcept {
        ArrayBase taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~ArrayBase() { Alloc::release(elements, capacity); }

    std::uint32_t getCapacity() const noexcept { return capacity; }
    std::uint32_t getGrowthStep() const noexcept { return growthStep; }
    void setGrowthStep(std::uint32_t step) noexcept { growthStep = step; }

    // Makes room for n elements (rounded by the growth rule unless exact). Keeps the first
    // min(n, count) elements. AllocError leaves the array as it was.
    void setCapacity(std::uint32_t n, bool exact = false) {
        if (!exact) n = grownCapacity(n, growthStep);
        if (n == capacity) return;
        T* fresh = n == 0 ? nullptr : allocateOrThrow(n);
        const std::uint32_t kept = std::min(n, count);
        try {
            transfer(elements, elements + kept, fresh);
        } catch (...) {
            Alloc::release(fresh, n);
            throw;
        }
        Alloc::release(elements, capacity);
        elements = fresh;
        capacity = n;
        count = kept;
    }

    // Element i of those in use; IndexError beyond the count. Never grows.
    T& elementAt(std::uint32_t i) {
        checkIndex(i);
        return elements[i];
    }
    const T& elementAt(std::uint32_t i) const {
        checkIndex(i);
        return elements[i];
    }
    T& operator[](std::uint32_t i) { return elementAt(i); }
    const T& operator[](std::uint32_t i) const { return elementAt(i); }

    // The following elements move down one place; the freed last slot gets a default value,
    // so slots beyond the count always hold default values. An index beyond the count: nothing.
    void removeElementAt(std::uint32_t i) {
        if (i >= count) return;
        std::move(elements + i + 1, elements + count, elements + i);
        --count;
        elements[count] = T();
    }

    // Destroys every element and releases the storage.
    void clear() noexcept {
        Alloc::release(elements, capacity);
        elements = nullptr;
        capacity = 0;
        count = 0;
    }

    T* begin() noexcept { return elements; }
    T* end() noexcept { return elements + count; }
    const T* begin() const noexcept { return elements; }
    const T* end() const noexcept { return elements + count; }

    void swap(ArrayBase& other) noexcept {
        std::swap(count, other.count);
        std::swap(elements, other.elements);
        std::swap(capacity, other.capacity);
        std::swap(growthStep, other.growthStep);
    }

protected:
    // Element i, growing the array when i is at or beyond the capacity; the count becomes
    // i + 1 if it was smaller. IndexError when the growth cannot reach i.
    T& growToElement(std::uint32_t i) {
        if (i < count)  // an element there already: the way of readers that refill an array
            return elements[i];
        return extendToElement(i);
    }

    // Opens a default-valued slot at i (0 <= i <= count) by moving the later elements up.
    T& openSlotAt(std::uint32_t i) {
        growToElement(count);
        std::move_backward(elements + i, elements + count - 1, elements + count);
        elements[i] = T();
        return elements[i];
    }

    T* elements = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t growthStep = defaultGrowthStep;

private:
    // growToElement for an i at or beyond the count.
    T& extendToElement(std::uint32_t i) {
        if (i >= capacity && i < std::numeric_limits<std::uint32_t>::max()) setCapacity(i + 1);
        if (i >= capacity) throw IndexError();
        count = i + 1;
        return elements[i];
    }

    static T* allocateOrThrow(std::uint32_t n) {
        T* fresh = Alloc::allocate(n);
        if (fresh == nullptr) throw AllocError();
        return fresh;
    }

    // Moves when that cannot fail, else copies, so a failed copy leaves the source intact.
    static void transfer(T* first, T* last, T* target) {
        if constexpr (std::is_nothrow_move_assignable_v<T>)
            std::move(first, last, target);
        else
            std::copy(first, last, target);
    }

    void checkIndex(std::uint32_t i) const {
        if (i >= count) throw IndexError();
    }
};

}  // namespace vok
