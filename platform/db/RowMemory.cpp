#include "platform/db/RowMemory.h"

#include <sys/mman.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <new>
#include <type_traits>

namespace rowMemory {

namespace {

// A request that one huge page holds.
bool onePage(std::size_t bytes) { return bytes >= kLarge && bytes <= kHugePage; }

// The huge pages kept, for datasets of every thread. Nothing of it is undone when the process
// ends, so that a dataset that outlives it may still give its pages back.
struct Kept {
    std::mutex lock;
    std::array<void*, kKeptPages> pages{};
    std::size_t count = 0;
};
static_assert(std::is_trivially_destructible_v<Kept>);

Kept& kept() {
    static Kept pages;
    return pages;
}

}  // namespace

void* allocate(std::size_t bytes) {
    if (onePage(bytes)) {
        Kept& k = kept();
        const std::lock_guard hold(k.lock);
        if (k.count > 0) return k.pages[--k.count];
    }
    void* memory = nullptr;
    if (bytes >= kLarge) {
        bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        memory = std::aligned_alloc(kHugePage, bytes);
        // Only advice: without huge pages the memory is as good.
        if (memory) ::madvise(memory, bytes, MADV_HUGEPAGE);
    } else {
        memory = std::malloc(bytes ? bytes : 1);
    }
    if (!memory) throw std::bad_alloc();
    return memory;
}

void Free::operator()(void* memory) const {
    if (onePage(bytes)) {
        Kept& k = kept();
        const std::lock_guard hold(k.lock);
        if (k.count < k.pages.size()) {
            k.pages[k.count++] = memory;
            return;
        }
    }
    std::free(memory);
}

}  // namespace rowMemory
