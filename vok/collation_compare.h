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
#include "vok/collation_scan.h"

namespace vok {

// One bit per lane of the block that is 0, lowest address lowest.
inline unsigned zeroLanes(ByteBlock block) noexcept { return topBits(reinterpret_cast<ByteBlock>(block == 0)); }

// A 16-byte block of each text: 0xFF in each byte where they agree. Of a's block and those lanes:
// one bit per byte where the blocks differ or a has a NUL (0 in the smaller of the two).
inline ByteBlock agreeing(ByteBlock x, ByteBlock y) noexcept { return reinterpret_cast<ByteBlock>(x == y); }
inline unsigned flaggedLanes(ByteBlock agree, ByteBlock x) noexcept { return zeroLanes(agree < x ? agree : x); }

inline std::size_t firstBit(unsigned mask) noexcept { return static_cast<std::size_t>(std::countr_zero(mask)); }

// The scans below first ask only whether all their bytes agree, as a byte compare does, and look
// for the deciding byte (a difference, or a NUL in a) only when they do not.

// A word of each text, lowest address lowest: a set bit in each byte where they differ, and bit 7
// of each byte where a has a NUL. A borrow of the NUL test can also mark a byte above a NUL of a,
// never one below it, so the lowest marked byte is exact.
template <class Word>
inline Word flaggedBytesOfWords(Word x, Word y) noexcept {
    constexpr Word ones = static_cast<Word>(0x0101010101010101u), highs = static_cast<Word>(0x8080808080808080u);
    return (x ^ y) | ((x - ones) & ~x & highs);
}

// One bit per byte of the word where it is a NUL, lowest address lowest. Tested in a vector
// register: with the word arithmetic's two constants as well, the second word's test held more
// values than there are free general registers, and every short comparison saved one on the stack.
template <class Word>
inline unsigned nulBytesOfWord(Word x) noexcept {
    using Halves = std::uint64_t __attribute__((vector_size(16)));
    return zeroLanes(reinterpret_cast<ByteBlock>(Halves{x, 0})) & ((1u << sizeof x) - 1);
}

// m bytes, W <= m <= 2W for a word of W bytes (4 or 8), as two words that overlap, at 0 and at
// m - W; m where they agree on all m bytes. Where the first words agree and have no NUL, the bytes
// they share with the second agree and are no NUL.
template <class Word>
[[gnu::always_inline]] inline std::size_t firstFlaggedOfTwoWords(const char* a, const char* b, std::size_t m) noexcept {
    constexpr std::size_t W = sizeof(Word);
    Word x0, y0, x1, y1;
    std::memcpy(&x0, a, W);
    std::memcpy(&y0, b, W);
    std::memcpy(&x1, a + m - W, W);
    std::memcpy(&y1, b + m - W, W);
    const auto firstMarked = [](Word marked) { return static_cast<std::size_t>(std::countr_zero(marked)) / 8; };
    // Texts that differ in the first word, as sorted ones mostly do, straight on.
    if (x0 != y0) [[likely]]
        return firstMarked(flaggedBytesOfWords(x0, y0));
    if (x1 == y1) return m;
    if (const unsigned nuls = nulBytesOfWord(x0)) return firstBit(nuls);  // a NUL in both
    return m - W + firstMarked(flaggedBytesOfWords(x1, y1));
}

// m bytes, 16 <= m <= 32, as two blocks: at 0 and at m - 16, in one test while they agree; m where
// they agree on all m bytes.
[[gnu::always_inline]] inline std::size_t firstFlaggedOfTwoBlocks(const char* a, const char* b,
                                                                  std::size_t m) noexcept {
    const std::size_t last = m - 16;
    const ByteBlock x0 = loadByteBlock(a), y0 = loadByteBlock(b);
    const ByteBlock x1 = loadByteBlock(a + last), y1 = loadByteBlock(b + last);
    const ByteBlock e0 = agreeing(x0, y0), e1 = agreeing(x1, y1);
    if (topBits(e0 & e1) == 0xFFFFu) return m;
    if (const unsigned mask = flaggedLanes(e0, x0)) return firstBit(mask);
    return last + firstBit(flaggedLanes(e1, x1));
}

// m bytes, 32 < m <= 64, as four blocks: at 0, 16, m - 32 and m - 16; the first two and the last
// two side by side in one mask each; m where they agree on all m bytes.
[[gnu::always_inline]] inline std::size_t firstFlaggedOfFourBlocks(const char* a, const char* b,
                                                                   std::size_t m) noexcept {
    const ByteBlock x0 = loadByteBlock(a), y0 = loadByteBlock(b);
    const ByteBlock x1 = loadByteBlock(a + 16), y1 = loadByteBlock(b + 16);
    const ByteBlock x2 = loadByteBlock(a + m - 32), y2 = loadByteBlock(b + m - 32);
    const ByteBlock x3 = loadByteBlock(a + m - 16), y3 = loadByteBlock(b + m - 16);
    const ByteBlock e0 = agreeing(x0, y0), e1 = agreeing(x1, y1), e2 = agreeing(x2, y2), e3 = agreeing(x3, y3);
    if (topBits(e0 & e1 & e2 & e3) == 0xFFFFu) return m;
    if (const unsigned mask = flaggedLanes(e0, x0) | flaggedLanes(e1, x1) << 16) return firstBit(mask);
    return m - 32 + firstBit(flaggedLanes(e2, x2) | flaggedLanes(e3, x3) << 16);
}

// Index of the first byte up to n where a and b differ or a has a NUL, or n + 1 when they agree on
// every byte through n: a[n] or b[n] is the NUL that ends the shorter text, so both then end alike
// and compare equal, even where a NUL comes earlier. So there always is a deciding byte, and every
// byte up to n of both texts must be readable. Up to 64 bytes are tested in overlapping words or
// 16-byte blocks without a loop; a longer text by the long scan.
[[gnu::always_inline]] inline std::size_t firstDifference(const char* a, const char* b, std::size_t n) noexcept {
    const std::size_t m = n + 1;  // the bytes to test
    if constexpr (std::endian::native == std::endian::little) {
        // The shortest, which are most, first, and straight on: the compiler would otherwise put
        // the 16-byte blocks there.
        if (m <= 16) [[likely]] {
            if (m >= 8) return firstFlaggedOfTwoWords<uint64_t>(a, b, m);
            if (m >= 4) return firstFlaggedOfTwoWords<uint32_t>(a, b, m);
        } else {
            if (m <= 32) return firstFlaggedOfTwoBlocks(a, b, m);
            if (m <= 64) return firstFlaggedOfFourBlocks(a, b, m);
            return firstFlaggedLong(a, b, m);
        }
    }
    std::size_t i = 0;
    while (a[i] == b[i] && a[i] != '\0') ++i;
    return i;
}

int compareFrom(const CharTable& weights, const char* a, const char* b, std::size_t n, std::size_t i) noexcept;
int compareFromAlikeWeights(const CharTable& weights, const char* a, const char* b, std::size_t n,
                            std::size_t i) noexcept;

// The comparison decided at index i, up to n, the shorter text's end: the first byte where the
// texts differ or a has a NUL. Bytes alike there are NULs, where both texts end. Else their weights
// decide: only the NUL weighs 0, so that at n, where one text ends, a proper prefix orders first.
// Equal bytes weigh the same (the tables are built on a permutation), so only the bytes where the
// texts differ are looked up; the first of them nearly always decides. Where it weighs the same as
// the other (a letter and its other case, under the case-folding weights), the comparison goes on
// after it. Where the caller has already told texts that agree through n apart (agreeingTold),
// bytes alike at i are NULs that end both texts before n, which is rare: the weights are then
// looked up first, so that the usual result does not wait on a further test, and the bytes are
// compared only where they weigh alike, out of line.
template <bool agreeingTold = false>
[[gnu::always_inline]] inline int compareAtDecidingByte(const CharTable& weights, const char* a, const char* b,
                                                        std::size_t n, std::size_t i) noexcept {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (!agreeingTold && x == y) return 0;
    if (const int d = weights[x] - weights[y]) return d;
    if (agreeingTold) return compareFromAlikeWeights(weights, a, b, n, i);
    return compareFrom(weights, a, b, n, i + 1);
}

// The same for an index as firstDifference gives it: past n where the texts agree through n.
[[gnu::always_inline]] inline int compareDecidedAt(const CharTable& weights, const char* a, const char* b,
                                                   std::size_t n, std::size_t i) noexcept {
    if (i > n) return 0;
    return compareAtDecidingByte(weights, a, b, n, i);
}

// The comparison from index i on, up to n, the bytes before it weighing alike. Out of line, since
// only bytes that differ and weigh the same lead here.
[[gnu::noinline]] inline int compareFrom(const CharTable& weights, const char* a, const char* b, std::size_t n,
                                         std::size_t i) noexcept {
    return compareDecidedAt(weights, a, b, n, i + firstDifference(a + i, b + i, n - i));
}

// The comparison where the bytes at i weigh alike: equal where they are alike (NULs, which end both
// texts), else from the byte after them on. Out of line, so that the usual result does not keep the
// bytes for it.
[[gnu::noinline]] inline int compareFromAlikeWeights(const CharTable& weights, const char* a, const char* b,
                                                     std::size_t n, std::size_t i) noexcept {
    if (a[i] == b[i]) return 0;
    return compareFrom(weights, a, b, n, i + 1);
}

// Two texts of which the shorter, n bytes, is shorter than kLongTextBytes. Knowing that, the compiler
// leaves out the ways for longer texts, and with them the registers they would save.
[[gnu::always_inline]] inline int compareShort(const CharTable& weights, const char* a, const char* b,
                                               std::size_t n) noexcept {
    if (n >= kLongTextBytes) __builtin_unreachable();
    return compareDecidedAt(weights, a, b, n, firstDifference(a, b, n));
}

// Two texts of length na and nb, each followed by a NUL.
[[gnu::always_inline]] inline int compareThrough(const CharTable& weights, const char* a, std::size_t na, const char* b,
                                                 std::size_t nb) noexcept {
    const std::size_t n = std::min(na, nb);
    // Texts of 32 bytes and more go to the way chosen for the processor, a jump away: its wider
    // blocks test them in fewer steps, and the short ones, which are most, keep their registers
    // and save none.
    if (n >= kLongTextBytes) return compareChosenWay(weights, a, n, b);
    return compareShort(weights, a, b, n);
}

}  // namespace vok
