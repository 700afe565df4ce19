#pragma once
// Memory for the rows a dataset buffers. The first touch of fresh memory costs the system a fault
// per page, and on some machines (virtual ones above all) a fault costs as much as reading
// hundreds of rows: large requests therefore come in whole huge pages where the system offers
// them, one fault where small pages take 512.
#include <cstddef>
#include <memory>

namespace rowMemory {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;
// Requests from this size on take whole huge pages: the room a huge page has beyond them is
// cheaper than the faults of small ones.
constexpr std::size_t kLarge = 256 * 1024;

// At least `bytes`; a large request is aligned to huge pages and rounded up to them. Never null
// (std::bad_alloc).
void* allocate(std::size_t bytes);

struct Free {
    void operator()(void* memory) const;
};
template <class T>
using Block = std::unique_ptr<T[], Free>;

// Room for count values of a plain type.
template <class T>
Block<T> block(std::size_t count) {
    return Block<T>(static_cast<T*>(allocate(count * sizeof(T))));
}

}  // namespace rowMemory
