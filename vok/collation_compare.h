#pragma once
// The comparison loop behind compareText and the STRING comparisons, inline so
// that the string methods compare without a chain of calls.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vok/ByteBlock.h"
#include "vok/collation.h"

namespace vok {

// One bit per byte of a 16-byte block, set where a and b differ or a has a NUL.
inline unsigned flaggedBytes(const char* a, const char* b) noexcept {
    const ByteBlock x = loadByteBlock(a), y = loadByteBlock(b);
    const ByteBlock agreed = reinterpret_cast<ByteBlock>(x == y) & x;  // a's byte where they agree, else 0
    return topBits(agreed == 0);
}

// The same for one word of each text (4 or 8 bytes): one bit per byte, in the byte's lowest bit
// that differs, or its top bit where a has a NUL. Only the lowest flagged byte is exact: the NUL
// test may flag bytes above a NUL, never below it, so this serves to find the first flagged byte.
template <class Word>
inline Word flaggedWordBytes(const char* a, const char* b) noexcept {
    Word x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    constexpr Word kOnes = static_cast<Word>(0x0101010101010101u), kTops = static_cast<Word>(0x8080808080808080u);
    return (x ^ y) | ((x - kOnes) & ~x & kTops);
}

// Index of the first flagged byte of two words that overlap: at 0 and at n - sizeof(Word).
template <class Word>
inline std::size_t firstFlaggedOfTwoWords(const char* a, const char* b, std::size_t n) noexcept {
    if (const Word mask = flaggedWordBytes<Word>(a, b)) return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
    const std::size_t last = n - sizeof(Word);
    const Word mask = flaggedWordBytes<Word>(a + last, b + last);
    return mask ? last + static_cast<std::size_t>(std::countr_zero(mask)) / 8 : n;
}

// Index of the first byte up to n where a and b differ or a has a NUL. a[n] or b[n] is the NUL
// that ends the shorter text, so there always is one, and every byte up to n of both texts must
// be readable. Blocks of 16 bytes are tested at once, shorter texts as two overlapping 8- or
// 4-byte words; the last block or word is moved back to end after n, since the bytes it tests
// again are known to pass.
[[gnu::always_inline]] inline std::size_t firstDifference(const char* a, const char* b, std::size_t n) noexcept {
    const std::size_t m = n + 1;  // the bytes to test
    if constexpr (std::endian::native == std::endian::little) {
        if (m >= 16) {
            std::size_t i = 0;
            for (; i + 16 < m; i += 16) {
                if (const unsigned mask = flaggedBytes(a + i, b + i))
                    return i + static_cast<std::size_t>(std::countr_zero(mask));
            }
            return m - 16 + static_cast<std::size_t>(std::countr_zero(flaggedBytes(a + m - 16, b + m - 16)));
        }
        if (m >= 8) return firstFlaggedOfTwoWords<uint64_t>(a, b, m);
        if (m >= 4) return firstFlaggedOfTwoWords<uint32_t>(a, b, m);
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
    const std::size_t i = firstDifference(a, b, n);
    if (i >= n) return compareEnds(weights, a, na, b, nb, n);
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    const int d = weights[x] - weights[y];
    if (d != 0 || x == 0) return d;
    return compareFrom(weights, a, na, b, nb, i + 1);
}

}  // namespace vok
