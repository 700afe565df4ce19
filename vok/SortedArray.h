// Arrays kept in a comparator's order, searched by halving. A comparator compares an element
// with a key and answers negative (the element orders before the key), zero or positive.
#pragma once

#include <cstdint>
#include <utility>

#include "vok/ArrayBase.h"
#include "vok/STRING.h"

namespace vok {

template <class T, class Compare, class Alloc = Allocator<T>>
class SortedArray : public ArrayBase<T, Alloc> {
public:
    explicit SortedArray(Compare compare = Compare(), std::uint32_t growthStep = ArrayBase<T, Alloc>::defaultGrowthStep)
        : ArrayBase<T, Alloc>(growthStep), compare(std::move(compare)) {}

    // Index of an element that compares equal to key, -1 when there is none.
    template <class Key>
    int find(const Key& key) const {
        const Position at = search(key);
        return at.found ? static_cast<int>(at.index) : -1;
    }

    // Inserts after every element that compares equal; returns the new element's index.
    std::uint32_t insert(T value) {
        std::uint32_t at = search(value).index;
        while (at < this->count && compare(this->elements[at], value) == 0) ++at;
        this->openSlotAt(at) = std::move(value);
        return at;
    }

    // The element equal to key; when there is none, T(key) is inserted where the search ended.
    // The insertion moves later elements: references taken before it are no longer valid.
    template <class Key>
    T& findOrInsert(const Key& key) {
        const Position at = search(key);
        if (at.found) return this->elements[at.index];
        T value(key);
        return this->openSlotAt(at.index) = std::move(value);
    }

    Compare& getComparator() noexcept { return compare; }
    const Compare& getComparator() const noexcept { return compare; }

private:
    struct Position {
        std::uint32_t index;  // the equal element, or where the key would go
        bool found;
    };

    template <class Key>
    Position search(const Key& key) const {
        std::uint32_t low = 0;
        std::uint32_t high = this->count;
        while (low < high) {
            const std::uint32_t middle = low + (high - low) / 2;
            const int answer = compare(this->elements[middle], key);
            if (answer == 0) return {middle, true};
            if (answer < 0)
                low = middle + 1;
            else
                high = middle;
        }
        return {low, false};
    }

    Compare compare;
};

// Orders elements by their own compare method (vok::STRING::compare for strings).
template <class T>
struct FixedComparator {
    int operator()(const T& element, const T& key) const { return element.compare(key); }
};

// Orders elements by their member `name`, compared as a K (CI_STRING: without regard to case).
template <class K, class T>
struct KeyComparator {
    int operator()(const T& element, const T& key) const { return K(element.name).compare(key.name); }
    int operator()(const T& element, const STRING& key) const { return K(element.name).compare(key); }
};

// A sorted array of distinct values (use findOrInsert to add).
template <class T, class Compare = FixedComparator<T>, class Alloc = Allocator<T>>
using Set = SortedArray<T, Compare, Alloc>;

// A sorted array of elements with distinct names, without regard to case by default.
template <class T, class K = CI_STRING>
using Map = SortedArray<T, KeyComparator<K, T>, Allocator<T>>;

}  // namespace vok
