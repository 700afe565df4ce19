#pragma once
// The comparison loop behind compareText and the STRING comparisons, inline so
// that the string methods compare without a chain of calls.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vok/collation.h"

namespace vok {

// One bit per byte of a 16-byte block, set where a and b differ or a has a NUL.
// Built with the compiler's vector types; each flagged lane is 0xFF. SSE2 gathers
// the lanes' top bits in one instruction; elsewhere a multiplication gathers the
// top bits of each 8-byte half into one byte.
inline unsigned flaggedBytes(const char* a, const char* b) noexcept {
  using Bytes = unsigned char __attribute__((vector_size(16)));
  Bytes x, y;
  std::memcpy(&x, a, 16);
  std::memcpy(&y, b, 16);
  const Bytes flagged = (x != y) | (x == 0);
#if defined(__SSE2__)
  using Chars = char __attribute__((vector_size(16)));
  return static_cast<unsigned>(__builtin_ia32_pmovmskb128(reinterpret_cast<Chars>(flagged)));
#else
  using Halves = uint64_t __attribute__((vector_size(16)));
  const auto halves = reinterpret_cast<Halves>(flagged);
  constexpr uint64_t kGather = 0x0002040810204081u;
  const auto low = static_cast<unsigned>(((halves[0] & 0x8080808080808080u) * kGather) >> 56);
  const auto high = static_cast<unsigned>(((halves[1] & 0x8080808080808080u) * kGather) >> 56);
  return low | high << 8;
#endif
}

// Index of the first byte in [from, n) where a and b differ or a ends; n when none.
// Blocks of 32 and then 16 bytes are tested at once; the last block is moved back
// to end at n, since the bytes it tests again are known to pass.
inline std::size_t firstDifference(const char* a, const char* b, std::size_t from, std::size_t n) noexcept {
  std::size_t i = from;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 32 <= n; i += 32) {
      const unsigned mask = flaggedBytes(a + i, b + i) | flaggedBytes(a + i + 16, b + i + 16) << 16;
      if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
    if (n - from >= 16) {
      for (;; i += 16) {
        if (i + 16 > n) i = n - 16;
        const unsigned mask = flaggedBytes(a + i, b + i);
        if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
        if (i + 16 == n) return n;
      }
    }
  }
  while (i < n && a[i] == b[i] && a[i] != '\0') ++i;
  return i;
}

// Equal bytes weigh the same (the tables are built on a permutation), so only the
// bytes where the texts differ are looked up.
inline int compareThrough(const CharTable& weights, const char* a, std::size_t na, const char* b,
                          std::size_t nb) noexcept {
  const std::size_t n = std::min(na, nb) + 1;  // up to the shorter text's NUL
  for (std::size_t i = 0;; ++i) {
    i = firstDifference(a, b, i, n);
    if (i == n) return 0;
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    const int d = weights[x] - weights[y];
    if (d != 0 || x == 0) return d;
  }
}

}  // namespace vok
