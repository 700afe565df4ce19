#pragma once
// The bytes malloc has given out, the blocks it mapped of their own (large buffers) included.
#include <malloc.h>

#include <cstddef>

inline std::size_t heapInUse() {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
