#pragma once
// An array of plain values that grows without moving what it holds: past its first chunk, the
// values lie in chunks of one huge page each (RowMemory.h), so that an index of a million rows
// is never copied into a larger one and its memory is touched once. The first chunk starts small
// and doubles up to a huge page, so that a few values take little room.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/db/RowMemory.h"

template <class T>
class ChunkedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    static constexpr std::size_t kChunk = rowMemory::kHugePage / sizeof(T);
    static_assert((kChunk & (kChunk - 1)) == 0, "values per chunk: a power of two");

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return chunks_[i / kChunk].get()[i % kChunk]; }
    const T& operator[](std::size_t i) const { return chunks_[i / kChunk].get()[i % kChunk]; }

    void push_back(const T& value) {
        if (size_ == capacity_) grow();
        (*this)[size_++] = value;
    }
    // Puts count values before the one at `at`, in their order.
    void insert(std::size_t at, const T* values, std::size_t count) {
        const std::size_t moved = size_ - at;
        for (std::size_t i = 0; i < count; ++i) push_back(values[i]);
        // The values from `at` on move back by count, the last first; the new ones go in front.
        for (std::size_t i = moved; i-- > 0;) (*this)[at + count + i] = (*this)[at + i];
        for (std::size_t i = 0; i < count; ++i) (*this)[at + i] = values[i];
    }
    void erase(std::size_t at) {
        for (std::size_t i = at; i + 1 < size_; ++i) (*this)[i] = (*this)[i + 1];
        --size_;
    }
    void clear() {
        chunks_.clear();
        size_ = capacity_ = 0;
    }

private:
    static constexpr std::size_t kFirst = 256;

    void grow() {
        if (capacity_ >= kChunk) {
            chunks_.push_back(rowMemory::block<T>(kChunk));
            capacity_ += kChunk;
            return;
        }
        // A large request takes a whole huge page anyway (RowMemory.h): the chunk's full size then.
        std::size_t capacity = std::max(2 * capacity_, kFirst);
        if (capacity * sizeof(T) >= rowMemory::kLarge) capacity = kChunk;
        rowMemory::Block<T> first = rowMemory::block<T>(capacity);
        if (size_ > 0) std::memcpy(first.get(), chunks_[0].get(), size_ * sizeof(T));
        if (chunks_.empty())
            chunks_.push_back(std::move(first));
        else
            chunks_[0] = std::move(first);
        capacity_ = capacity;
    }

    std::vector<rowMemory::Block<T>> chunks_;
    std::size_t size_ = 0, capacity_ = 0;
};
