#pragma once
// 16 bytes of text tested at once, with the compiler's vector types: a test on a block gives
// 0xFF in each lane where it holds, and topBits gathers one bit per lane, lane 0 lowest. SSE2
// gathers the lanes' top bits in one instruction; elsewhere a multiplication gathers the top
// bits of each 8-byte half into one byte.
#include <cstdint>
#include <cstring>

namespace vok {

using ByteBlock = unsigned char __attribute__((vector_size(16)));

inline ByteBlock loadByteBlock(const char* bytes) noexcept {
    ByteBlock block;
    std::memcpy(&block, bytes, sizeof block);
    return block;
}

inline unsigned topBits(ByteBlock lanes) noexcept {
#if defined(__SSE2__)
    using Chars = char __attribute__((vector_size(16)));
    return static_cast<unsigned>(__builtin_ia32_pmovmskb128(reinterpret_cast<Chars>(lanes)));
#else
    using Halves = uint64_t __attribute__((vector_size(16)));
    const auto halves = reinterpret_cast<Halves>(lanes);
    constexpr uint64_t kGather = 0x0002040810204081u;
    const auto low = static_cast<unsigned>(((halves[0] & 0x8080808080808080u) * kGather) >> 56);
    const auto high = static_cast<unsigned>(((halves[1] & 0x8080808080808080u) * kGather) >> 56);
    return low | high << 8;
#endif
}

}  // namespace vok
