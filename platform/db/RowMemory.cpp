#include "platform/db/RowMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace rowMemory {

void* allocate(std::size_t bytes) {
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

void Free::operator()(void* memory) const { std::free(memory); }

}  // namespace rowMemory
