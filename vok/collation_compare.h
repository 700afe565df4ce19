#pragma once
// The comparison loop behind compareText and the STRING comparisons, inline so
// that the string methods compare without a chain of calls.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "vok/ByteBlock.h"
#include "vok/collation.h"
#include "vok/collation_scan.h"

namespace vok {

// A 16-byte block of each text: 0xFF in each byte where they agree; one bit per byte where a's
// block has a NUL; and where the blocks differ or a has a NUL.
inline ByteBlock agreeing(ByteBlock x, ByteBlock y) noexcept { return reinterpret_cast<ByteBlock>(x == y); }
inline unsigned nulBytes(ByteBlock x) noexcept { return topBits(reinterpret_cast<ByteBlock>(x == 0)); }
inline unsigned flaggedBytes(ByteBlock x, ByteBlock y) noexcept {
    return (topBits(agreeing(x, y)) ^ 0xFFFFu) | nulBytes(x);
}
inline ByteBlock lowest(ByteBlock x, ByteBlock y) noexcept { return x < y ? x : y; }

inline std::size_t firstBit(unsigned mask) noexcept { return static_cast<std::size_t>(std::countr_zero(mask)); }

// The scans below first ask only whether all their bytes agree, as a byte compare does, and look
// for the deciding byte (a difference, or a NUL in a) only when they do not.

// Two words of W bytes (4 or 8) that overlap, at 0 and at m - W (W <= m <= 2W), side by side in
// one block; a block's bytes after them are 0.
using WordPair = uint64_t __attribute__((vector_size(16)));
using HalfWordPair = uint32_t __attribute__((vector_size(16)));

template <std::size_t W>
inline ByteBlock loadTwoWords(const char* bytes, std::size_t m) noexcept {
    using Word = std::conditional_t<W == 8, uint64_t, uint32_t>;
    Word first, second;
    std::memcpy(&first, bytes, W);
    std::memcpy(&second, bytes + m - W, W);
    if constexpr (W == 8)
        return reinterpret_cast<ByteBlock>(WordPair{first, second});
    else
        return reinterpret_cast<ByteBlock>(HalfWordPair{first, second, 0, 0});
}

// m bytes, W <= m <= 2W, as two words that overlap. A byte that both words hold is flagged in
// both or in neither, so the first flagged lane gives the first flagged byte; the empty lanes
// after the words agree, and a's NUL at n comes before them.
template <std::size_t W>
[[gnu::always_inline]] inline std::size_t firstFlaggedOfTwoWords(const char* a, const char* b, std::size_t m) noexcept {
    const ByteBlock x = loadTwoWords<W>(a, m), y = loadTwoWords<W>(b, m);
    if (topBits(agreeing(x, y)) == 0xFFFFu) return m - 1;
    const std::size_t lane = firstBit(flaggedBytes(x, y));
    return lane < W ? lane : lane + m - 2 * W;
}

// m bytes, 16 <= m <= 32, as two blocks: at 0 and at m - 16. Where they do not agree, the first
// difference decides unless a has a NUL, which is rare; only then is each block searched for it.
[[gnu::always_inline]] inline std::size_t firstFlaggedOfTwoBlocks(const char* a, const char* b,
                                                                  std::size_t m) noexcept {
    const std::size_t last = m - 16;
    const ByteBlock x0 = loadByteBlock(a), y0 = loadByteBlock(b);
    const ByteBlock x1 = loadByteBlock(a + last), y1 = loadByteBlock(b + last);
    if (topBits(agreeing(x0, y0) & agreeing(x1, y1)) == 0xFFFFu) return m - 1;
    if (nulBytes(lowest(x0, x1)) == 0) {
        if (const unsigned differing = topBits(agreeing(x0, y0)) ^ 0xFFFFu) return firstBit(differing);
        return last + firstBit(topBits(agreeing(x1, y1)) ^ 0xFFFFu);
    }
    if (const unsigned mask = flaggedBytes(x0, y0)) return firstBit(mask);
    return last + firstBit(flaggedBytes(x1, y1));
}

// m bytes, 32 < m <= 64, as four blocks: at 0, 16, m - 32 and m - 16; the same way.
[[gnu::always_inline]] inline std::size_t firstFlaggedOfFourBlocks(const char* a, const char* b,
                                                                   std::size_t m) noexcept {
    const ByteBlock x0 = loadByteBlock(a), y0 = loadByteBlock(b);
    const ByteBlock x1 = loadByteBlock(a + 16), y1 = loadByteBlock(b + 16);
    const ByteBlock x2 = loadByteBlock(a + m - 32), y2 = loadByteBlock(b + m - 32);
    const ByteBlock x3 = loadByteBlock(a + m - 16), y3 = loadByteBlock(b + m - 16);
    if (topBits(agreeing(x0, y0) & agreeing(x1, y1) & agreeing(x2, y2) & agreeing(x3, y3)) == 0xFFFFu) return m - 1;
    if (nulBytes(lowest(lowest(x0, x1), lowest(x2, x3))) == 0) {
        if (const unsigned differing = topBits(agreeing(x0, y0)) ^ 0xFFFFu) return firstBit(differing);
        if (const unsigned differing = topBits(agreeing(x1, y1)) ^ 0xFFFFu) return 16 + firstBit(differing);
        if (const unsigned differing = topBits(agreeing(x2, y2)) ^ 0xFFFFu) return m - 32 + firstBit(differing);
        return m - 16 + firstBit(topBits(agreeing(x3, y3)) ^ 0xFFFFu);
    }
    if (const unsigned mask = flaggedBytes(x0, y0)) return firstBit(mask);
    if (const unsigned mask = flaggedBytes(x1, y1)) return 16 + firstBit(mask);
    if (const unsigned mask = flaggedBytes(x2, y2)) return m - 32 + firstBit(mask);
    return m - 16 + firstBit(flaggedBytes(x3, y3));
}

// Index of the first byte up to n where a and b differ or a has a NUL; n when they agree on every
// byte through n, even if a NUL comes earlier: both texts then end alike, and compare equal
// whichever index is taken. a[n] or b[n] is the NUL that ends the shorter text, so there always
// is a deciding byte, and every byte up to n of both texts must be readable. Up to 64 bytes are
// tested in overlapping words or 16-byte blocks without a loop; a longer text by the long scan.
[[gnu::always_inline]] inline std::size_t firstDifference(const char* a, const char* b, std::size_t n) noexcept {
    const std::size_t m = n + 1;  // the bytes to test
    if constexpr (std::endian::native == std::endian::little) {
        if (m > 64) return firstFlaggedLong(a, b, m);
        if (m > 32) return firstFlaggedOfFourBlocks(a, b, m);
        if (m >= 16) return firstFlaggedOfTwoBlocks(a, b, m);
        if (m >= 8) return firstFlaggedOfTwoWords<8>(a, b, m);
        if (m >= 4) return firstFlaggedOfTwoWords<4>(a, b, m);
    }
    std::size_t i = 0;
    while (a[i] == b[i] && a[i] != '\0') ++i;
    return i;
}

// Where two texts are alike up to the shorter one's end, where its NUL weighs 0: a proper prefix
// orders first.
inline int compareEnds(const CharTable& weights, const char* a, std::size_t na, const char* b, std::size_t nb,
                       std::size_t n) noexcept {
    if (na == nb) return 0;
    return weights[static_cast<unsigned char>(a[n])] - weights[static_cast<unsigned char>(b[n])];
}

// The comparison from index i on, the bytes before it weighing alike: a loop over the flagged
// bytes. Out of line, since only bytes that differ and weigh the same (a letter and its other
// case, under the case-folding weights) lead here.
[[gnu::noinline]] inline int compareFrom(const CharTable& weights, const char* a, std::size_t na, const char* b,
                                         std::size_t nb, std::size_t i) noexcept {
    const std::size_t n = std::min(na, nb);
    for (; i < n; ++i) {
        i += firstDifference(a + i, b + i, n - i);
        if (i >= n) break;
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        const int d = weights[x] - weights[y];
        if (d != 0 || x == 0) return d;
    }
    return compareEnds(weights, a, na, b, nb, n);
}

// Equal bytes weigh the same (the tables are built on a permutation), so only the bytes where
// the texts differ are looked up. The first such byte nearly always decides.
[[gnu::always_inline]] inline int compareThrough(const CharTable& weights, const char* a, std::size_t na, const char* b,
                                                 std::size_t nb) noexcept {
    const std::size_t n = std::min(na, nb);
    // Long texts go the loop's way, whose scan is a call, so that the short ones, which are most,
    // keep their registers and save none.
    if (n >= 64) return compareFrom(weights, a, na, b, nb, 0);
    const std::size_t i = firstDifference(a, b, n);
    if (i >= n) return compareEnds(weights, a, na, b, nb, n);
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    const int d = weights[x] - weights[y];
    if (d != 0 || x == 0) return d;
    return compareFrom(weights, a, na, b, nb, i + 1);
}

}  // namespace vok
