// The long scans of the comparisons, and the comparison chosen for the processor. A scan tests
// blocks of both texts for a lane where they differ or a has a NUL, four blocks at a time in one
// test while they agree: the blocks' lanes, or the wider blocks' differences, joined, and a's
// lowest bytes beside them, so that each text is read once and agreeing texts cost one test per
// four blocks, as a byte compare's do.
#include "vok/collation_scan.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>

#include "vok/ByteBlock.h"
#include "vok/collation_compare.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VOK_X86_SCANS 1
#endif

namespace vok {

namespace {

std::size_t firstBitAt(std::size_t offset, std::uint64_t mask) noexcept {
    return offset + static_cast<std::size_t>(std::countr_zero(mask));
}

ByteBlock flagsOf16(const char* a, const char* b) noexcept {
    const ByteBlock y = loadByteBlock(b);
    const auto equal = reinterpret_cast<ByteBlock>(loadByteBlock(a) == y);
    return equal < y ? equal : y;
}

#ifdef VOK_X86_SCANS

// With the bit-manipulation instructions that come with it, which the 32-byte comparison uses.
bool hasAvx2() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
}

// With what hasAvx2 asks for: the 64-byte comparison falls back on the 32-byte blocks near a
// page's end, and the scans use BMI's bit count.
bool hasAvx512() noexcept { return hasAvx2() && __builtin_cpu_supports("avx512bw"); }

[[gnu::target("avx2")]] inline __m256i loadBlockOf32(const char* bytes) noexcept {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

// Of a block's "bytes equal" lanes and either text's bytes (alike where they are equal): 0 in each
// lane where the texts differ or have a NUL.
[[gnu::target("avx2")]] inline __m256i flagsOf32(__m256i equal, __m256i bytes) noexcept {
    return _mm256_min_epu8(equal, bytes);
}

[[gnu::target("avx2")]] inline __m256i flagsOf32(const char* a, const char* b) noexcept {
    const __m256i x = loadBlockOf32(a);
    return flagsOf32(_mm256_cmpeq_epi8(x, loadBlockOf32(b)), x);
}

[[gnu::target("avx2")]] inline unsigned zeroLanesOf32(__m256i flags) noexcept {
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(flags, _mm256_setzero_si256())));
}

// The first flagged of the bytes from `from` up to m, 32 <= m - from <= 128, given to decide: the
// blocks at from, and 32 and 64 bytes on, where the text goes on past them, then the last one,
// which ends at m; the bytes it tests again are known to pass. For a comparison (endsEqual),
// ifEqual where the last block agrees whole, as the 64-byte blocks below.
template <bool endsEqual, class Decide, class Result>
[[gnu::target("avx2"), gnu::always_inline]] inline Result decideInBlocksOf32(const char* a, const char* b,
                                                                             std::size_t from, std::size_t m,
                                                                             Decide decide, Result ifEqual) noexcept {
    if (m - from > 32) {
        if (const unsigned mask = zeroLanesOf32(flagsOf32(a + from, b + from))) return decide(firstBitAt(from, mask));
        if (m - from > 64) {
            if (const unsigned mask = zeroLanesOf32(flagsOf32(a + from + 32, b + from + 32)))
                return decide(firstBitAt(from + 32, mask));
            if (m - from > 96) {
                if (const unsigned mask = zeroLanesOf32(flagsOf32(a + from + 64, b + from + 64)))
                    return decide(firstBitAt(from + 64, mask));
            }
        }
    }
    const __m256i x = loadBlockOf32(a + m - 32), equal = _mm256_cmpeq_epi8(x, loadBlockOf32(b + m - 32));
    if (endsEqual && _mm256_movemask_epi8(equal) == -1) return ifEqual;
    return decide(firstBitAt(m - 32, zeroLanesOf32(flagsOf32(equal, x))));
}

// Four blocks, from a and b on, in one test: their differences joined (0 where all agree), and
// 0xFF in each lane where the lowest of a's bytes is a NUL. a's blocks are read once for both.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i flaggedOfFourBlocksOf32(const char* a,
                                                                                   const char* b) noexcept {
    const __m256i x0 = loadBlockOf32(a), x1 = loadBlockOf32(a + 32);
    const __m256i x2 = loadBlockOf32(a + 64), x3 = loadBlockOf32(a + 96);
    const __m256i d01 =
        _mm256_or_si256(_mm256_xor_si256(x0, loadBlockOf32(b)), _mm256_xor_si256(x1, loadBlockOf32(b + 32)));
    const __m256i d23 =
        _mm256_or_si256(_mm256_xor_si256(x2, loadBlockOf32(b + 64)), _mm256_xor_si256(x3, loadBlockOf32(b + 96)));
    const __m256i differences = _mm256_or_si256(d01, d23);
    const __m256i lowest = _mm256_min_epu8(_mm256_min_epu8(x0, x1), _mm256_min_epu8(x2, x3));
    return _mm256_or_si256(differences, _mm256_cmpeq_epi8(lowest, _mm256_setzero_si256()));
}

[[gnu::target("avx2")]] inline bool none(__m256i flagged) noexcept { return _mm256_testz_si256(flagged, flagged); }

// Whether four blocks, from a and b on, agree and a has no NUL there, in one test: the lanes where
// all four agree (0xFF) and a's lowest bytes, joined by their minimum, must all be nonzero. In the
// loop over a long text's middle this was found to cost less than the differences joined above;
// for the one group that begins every text of more than four blocks, the joined differences do.
[[gnu::target("avx2"), gnu::always_inline]] inline bool fourBlocksPass(const char* a, const char* b) noexcept {
    const __m256i x0 = loadBlockOf32(a), x1 = loadBlockOf32(a + 32);
    const __m256i x2 = loadBlockOf32(a + 64), x3 = loadBlockOf32(a + 96);
    const __m256i agree01 =
        _mm256_and_si256(_mm256_cmpeq_epi8(x0, loadBlockOf32(b)), _mm256_cmpeq_epi8(x1, loadBlockOf32(b + 32)));
    const __m256i agree23 =
        _mm256_and_si256(_mm256_cmpeq_epi8(x2, loadBlockOf32(b + 64)), _mm256_cmpeq_epi8(x3, loadBlockOf32(b + 96)));
    const __m256i lowest = _mm256_min_epu8(_mm256_min_epu8(x0, x1), _mm256_min_epu8(x2, x3));
    return zeroLanesOf32(_mm256_min_epu8(_mm256_and_si256(agree01, agree23), lowest)) == 0;
}

// The first flagged byte of the four blocks from a and b on, which must have one: two blocks'
// lanes in one word each.
[[gnu::target("avx2,bmi"), gnu::always_inline]] inline std::size_t firstFlaggedOfFourBlocksOf32(
    const char* a, const char* b) noexcept {
    const std::uint64_t first = zeroLanesOf32(flagsOf32(a, b)) | std::uint64_t{zeroLanesOf32(flagsOf32(a + 32, b + 32))}
                                                                     << 32;
    if (first) return firstBitAt(0, first);
    return firstBitAt(
        64, zeroLanesOf32(flagsOf32(a + 64, b + 64)) | std::uint64_t{zeroLanesOf32(flagsOf32(a + 96, b + 96))} << 32);
}

// Over four blocks, four blocks at a time: the first four as they fall, then, in a text of more
// than eight blocks, blocks that start on a multiple of 32 in a, so that its loads never straddle
// two cache lines, and last what is left one block at a time, the last block ending at m. The
// deciding byte given to decide; for a comparison (endsEqual), ifEqual where the last block agrees
// whole: the texts then agree through the NUL at their end, and the comparison knows them equal
// from the test alone. Laid out so that a text of more than four blocks whose first four agree, as
// equal texts do, meets no taken jump before the test of what is left: each such jump was found to
// cost more than the tests, most of all while the processor ran below its usual speed.
template <bool endsEqual, class Decide, class Result>
[[gnu::target("avx2,bmi"), gnu::always_inline]] inline Result decideInScanOf32(const char* a, const char* b,
                                                                               std::size_t m, Decide decide,
                                                                               Result ifEqual) noexcept {
    if (m <= 128) [[unlikely]]
        return decideInBlocksOf32<endsEqual>(a, b, 0, m, decide, ifEqual);
    if (!none(flaggedOfFourBlocksOf32(a, b))) [[unlikely]] {
        // b's blocks are read again for this. Were they kept from the test, the test would load them
        // on their own instead of within the operations that use them: four more operations in
        // every comparison of a long text, for a way that only texts differing early take.
        const char* again = b;
        asm("" : "+r"(again));
        return decide(firstFlaggedOfFourBlocksOf32(a, again));
    }
    // Fewer than eight blocks: what is left after the first four, from a place known here, so that
    // the lengths left are told apart with no more than a comparison each.
    if (m <= 160) return decideInBlocksOf32<endsEqual>(a, b, m - 32, m, decide, ifEqual);
    if (m < 256) return decideInBlocksOf32<endsEqual>(a, b, 128, m, decide, ifEqual);
    std::size_t i = m > 256 ? 128 - (reinterpret_cast<std::uintptr_t>(a) & 31) : 128;
    for (; i + 128 <= m; i += 128) {
        if (!fourBlocksPass(a + i, b + i)) return decide(i + firstFlaggedOfFourBlocksOf32(a + i, b + i));
    }
    return decideInBlocksOf32<endsEqual>(a, b, std::min(i, m - 32), m, decide, ifEqual);
}

// What a scan gives: the deciding byte's index.
inline std::size_t itsIndex(std::size_t i) noexcept { return i; }

[[gnu::target("avx2,bmi")]] std::size_t scanBlocksOf32(const char* a, const char* b, std::size_t m) noexcept {
    return decideInScanOf32<false>(a, b, m, itsIndex, m);
}

// What a comparison gives: the texts' order, decided at the byte a scan gives. The texts are known
// not to agree through their end there.
struct DecidedByWeights {
    const CharTable& weights;
    const char *a, *b;
    std::size_t n;
    int operator()(std::size_t i) const noexcept { return compareAtDecidingByte<true>(weights, a, b, n, i); }
};

// The comparison of texts of 64 bytes and more, the scan inline. Out of line from the one below,
// so that texts shorter than that are compared without a stack frame. The comparisons start on a
// 64-byte boundary, as compareText does, and for the same reason.
[[gnu::target("avx2,bmi"), gnu::noinline, gnu::aligned(64)]] int compareLongBlocksOf32(
    const char* a, std::size_t n, const char* b, const CharTable& weights) noexcept {
    return decideInScanOf32<true>(a, b, n + 1, DecidedByWeights{weights, a, b, n}, 0);
}

// The comparison of two texts. Shorter than 32 bytes, as compareShort does, inline: they are the
// most, and the caller sends every length here. Up to 64 bytes, as two 32-byte blocks, at 0 and at
// the end, in one test while they agree. Where they do not, the flagged lanes of both, each at its
// place in one word: the bytes the blocks share are flagged alike in both, so the lowest bit is
// the deciding byte, found without a further branch. Two 32-byte blocks cost less there than a
// masked 64-byte one. Longer texts by the given comparison.
// Kept whole: the compiler would otherwise split off all but the length test, one more jump for
// every comparison.
template <compares::Compare compareLongTexts>
[[gnu::target("avx2,bmi,bmi2"), gnu::noipa, gnu::aligned(64)]] int compareFromBlocksOf32(
    const char* a, std::size_t n, const char* b, const CharTable& weights) noexcept {
    if (n >= 64) return compareLongTexts(a, n, b, weights);
    if (n < kLongTextBytes) [[likely]]
        return compareShort(weights, a, b, n);
    const std::size_t last = n + 1 - 32;
    const __m256i x0 = loadBlockOf32(a), x1 = loadBlockOf32(a + last);
    const __m256i e0 = _mm256_cmpeq_epi8(x0, loadBlockOf32(b)), e1 = _mm256_cmpeq_epi8(x1, loadBlockOf32(b + last));
    if (_mm256_movemask_epi8(_mm256_and_si256(e0, e1)) == -1) return 0;  // alike through both ends
    const std::uint64_t flagged = zeroLanesOf32(flagsOf32(e0, x0)) | std::uint64_t{zeroLanesOf32(flagsOf32(e1, x1))}
                                                                         << last;
    return compareAtDecidingByte<true>(weights, a, b, n, _tzcnt_u64(flagged));
}

// Lanes of a block where the texts agree and a has no NUL; all of them where the block passes.
[[gnu::target("avx512bw")]] inline __mmask64 passingOf64(__m512i x, __mmask64 equal) noexcept {
    return _mm512_mask_test_epi8_mask(equal, x, x);
}

[[gnu::target("avx512bw")]] inline __mmask64 passingOf64(const char* a, const char* b) noexcept {
    const __m512i x = _mm512_loadu_si512(a);
    return passingOf64(x, _mm512_cmpeq_epi8_mask(x, _mm512_loadu_si512(b)));
}

[[gnu::target("avx512bw")]] inline bool allLanes(__mmask64 lanes) noexcept { return _kortestc_mask64_u8(lanes, lanes); }

inline std::size_t firstMissingAt(std::size_t offset, __mmask64 lanes) noexcept {
    return firstBitAt(offset, ~static_cast<std::uint64_t>(lanes));
}

// The first flagged of the bytes from `from` up to m, 64 <= m - from <= 256, given to decide: the
// blocks at from, and 64 and 128 bytes on where the text goes on past them, then the last one, which
// ends at m; the bytes it tests again are known to pass. For a comparison (endsEqual), ifEqual
// where the last block agrees whole: the texts then agree through the NUL at its end.
template <bool endsEqual, class Decide, class Result>
[[gnu::target("avx512bw,bmi"), gnu::always_inline]] inline Result decideInBlocksOf64(const char* a, const char* b,
                                                                                     std::size_t from, std::size_t m,
                                                                                     Decide decide,
                                                                                     Result ifEqual) noexcept {
    if (const __mmask64 passing = passingOf64(a + from, b + from); !allLanes(passing))
        return decide(firstMissingAt(from, passing));
    if (m - from > 128) {
        if (const __mmask64 passing = passingOf64(a + from + 64, b + from + 64); !allLanes(passing))
            return decide(firstMissingAt(from + 64, passing));
        if (m - from > 192) {
            if (const __mmask64 passing = passingOf64(a + from + 128, b + from + 128); !allLanes(passing))
                return decide(firstMissingAt(from + 128, passing));
        }
    }
    const __m512i x = _mm512_loadu_si512(a + m - 64);
    const __mmask64 equal = _mm512_cmpeq_epi8_mask(x, _mm512_loadu_si512(b + m - 64));
    if (endsEqual && allLanes(equal)) return ifEqual;
    return decide(firstMissingAt(m - 64, passingOf64(x, equal)));
}

// Over blocks of 64 bytes: the first block as it falls, then, in a text of more than four blocks,
// four blocks at a time that start on a multiple of 64 in a, and last what is left as above. The
// deciding byte given to decide, and, for a comparison (endsEqual), ifEqual where the last block
// agrees whole.
template <bool endsEqual, class Decide, class Result>
[[gnu::target("avx512bw,bmi"), gnu::always_inline]] inline Result decideInScanOf64(const char* a, const char* b,
                                                                                   std::size_t m, Decide decide,
                                                                                   Result ifEqual) noexcept {
    if (const __mmask64 passing = passingOf64(a, b); !allLanes(passing)) return decide(firstMissingAt(0, passing));
    std::size_t i = m > 256 ? 64 - (reinterpret_cast<std::uintptr_t>(a) & 63) : 64;
    for (; i + 256 <= m; i += 256) {
        // Four blocks with vector operations only and one test: their differences joined, and the
        // minimum of a's bytes, 0 where a has a NUL. Mask results per block would cost more here
        // than the loads. a's blocks are held in registers, so that each is read once for both.
        __m512i x0 = _mm512_load_si512(a + i), x1 = _mm512_load_si512(a + i + 64);
        __m512i x2 = _mm512_load_si512(a + i + 128), x3 = _mm512_load_si512(a + i + 192);
        asm("" : "+v"(x0), "+v"(x1), "+v"(x2), "+v"(x3));
        const __m512i d0 = _mm512_xor_si512(x0, _mm512_loadu_si512(b + i));
        const __m512i d1 = _mm512_xor_si512(x1, _mm512_loadu_si512(b + i + 64));
        const __m512i d2 = _mm512_xor_si512(x2, _mm512_loadu_si512(b + i + 128));
        const __m512i d3 = _mm512_xor_si512(x3, _mm512_loadu_si512(b + i + 192));
        constexpr int kOrOfThree = 0xFE;
        const __m512i differences =
            _mm512_ternarylogic_epi64(_mm512_ternarylogic_epi64(d0, d1, d2, kOrOfThree), d3, d3, kOrOfThree);
        const __m512i lowest = _mm512_min_epu8(_mm512_min_epu8(x0, x1), _mm512_min_epu8(x2, x3));
        if ((_mm512_test_epi64_mask(differences, differences) | _mm512_testn_epi8_mask(lowest, lowest)) == 0) continue;
        for (std::size_t block = i; block < i + 256; block += 64) {
            if (const __mmask64 passing = passingOf64(a + block, b + block); !allLanes(passing))
                return decide(firstMissingAt(block, passing));
        }
    }
    // What is left, less than four blocks, from i on; or, less than one, the last block.
    return decideInBlocksOf64<endsEqual>(a, b, std::min(i, m - 64), m, decide, ifEqual);
}

[[gnu::target("avx512bw,bmi")]] std::size_t scanBlocksOf64(const char* a, const char* b, std::size_t m) noexcept {
    return decideInScanOf64<false>(a, b, m, itsIndex, m);
}

// As compareFromBlocksOf32, with AVX-512: up to 64 bytes as one 64-byte block of each text, of
// which only the lanes through n count. The blocks may reach past the texts' ends, but never into
// the next page, which might not be mapped: a text that lies that close to a page's end is
// compared as two 32-byte blocks. Reading beyond an allocation within its page is sound on the
// processor, but not for the sanitizers, which therefore leave this function out.
template <compares::Compare compareLongTexts>
[[gnu::target("avx512bw,bmi,bmi2"), gnu::noipa, gnu::aligned(64), gnu::no_sanitize("address", "thread")]] int
compareFromBlockOf64(const char* a, std::size_t n, const char* b, const CharTable& weights) noexcept {
    if (n >= 64) return compareLongTexts(a, n, b, weights);
    constexpr std::uintptr_t kPage = 4096;  // the smallest page; a larger one ends on such a boundary too
    // The bits of both places in their pages together: at least the later of the two.
    const std::uintptr_t inPages =
        (reinterpret_cast<std::uintptr_t>(a) | reinterpret_cast<std::uintptr_t>(b)) & (kPage - 1);
    if (inPages > kPage - 64) [[unlikely]]
        return compareFromBlocksOf32<compareLongTexts>(a, n, b, weights);
    // Loaded here, not by passingOf64(a, b), so that the loads are what the sanitizers leave out.
    const __m512i x = _mm512_loadu_si512(a);
    const __mmask64 passing = passingOf64(x, _mm512_cmpeq_epi8_mask(x, _mm512_loadu_si512(b)));
    return compareAtDecidingByte(weights, a, b, n, _tzcnt_u64(_bzhi_u64(~static_cast<std::uint64_t>(passing), n + 1)));
}

// As compareLongBlocksOf32, with 64-byte blocks: texts of 256 bytes and more.
[[gnu::target("avx512bw,bmi"), gnu::noinline, gnu::aligned(64)]] int compareLongestBlocksOf64(
    const char* a, std::size_t n, const char* b, const CharTable& weights) noexcept {
    return decideInScanOf64<true>(a, b, n + 1, DecidedByWeights{weights, a, b, n}, 0);
}

// Shorter texts one block after the other, out of line from the loop above, so that they are
// compared without the stack frame that its registers need.
[[gnu::target("avx512bw,bmi"), gnu::noinline, gnu::aligned(64)]] int compareLongBlocksOf64(
    const char* a, std::size_t n, const char* b, const CharTable& weights) noexcept {
    if (n >= 256) return compareLongestBlocksOf64(a, n, b, weights);
    return decideInBlocksOf64<true>(a, b, 0, n + 1, DecidedByWeights{weights, a, b, n}, 0);
}

#endif

scans::Scan chosenScan() noexcept {
    if (const scans::Scan widest = scans::blocksOf64()) return widest;
    if (const scans::Scan wide = scans::blocksOf32()) return wide;
    return scans::blocksOf16;
}

std::size_t chooseAndScan(const char* a, const char* b, std::size_t m) noexcept {
    const scans::Scan scan = chosenScan();
    scans::chosen.store(scan, std::memory_order_relaxed);
    return scan(a, b, m);
}

int chooseAndCompare(const char* a, std::size_t n, const char* b, const CharTable& weights) noexcept {
    compares::Compare compare = compares::blocksOf64();
    if (!compare) compare = compares::blocksOf32();
    if (!compare) compare = compares::anyProcessor;
    compares::chosen.store(compare, std::memory_order_relaxed);
    return compare(a, n, b, weights);
}

}  // namespace

// Constant-initialised, so that a comparison made while other files' statics are set up finds them.
constinit std::atomic<scans::Scan> scans::chosen{chooseAndScan};
constinit std::atomic<compares::Compare> compares::chosen{chooseAndCompare};

int compares::anyProcessor(const char* a, std::size_t n, const char* b, const CharTable& weights) noexcept {
    return compareFrom(weights, a, b, n, 0);
}

std::size_t scans::blocksOf16(const char* a, const char* b, std::size_t m) noexcept {
    std::size_t i = 0;
    for (; i + 64 <= m; i += 64) {
        const ByteBlock f0 = flagsOf16(a + i, b + i), f1 = flagsOf16(a + i + 16, b + i + 16);
        const ByteBlock f2 = flagsOf16(a + i + 32, b + i + 32), f3 = flagsOf16(a + i + 48, b + i + 48);
        const ByteBlock low01 = f0 < f1 ? f0 : f1, low23 = f2 < f3 ? f2 : f3;
        if (zeroLanes(low01 < low23 ? low01 : low23) == 0) continue;
        // The four blocks' lanes in one word.
        return firstBitAt(i, zeroLanes(f0) | zeroLanes(f1) << 16 | std::uint64_t{zeroLanes(f2)} << 32 |
                                 std::uint64_t{zeroLanes(f3)} << 48);
    }
    for (; i + 16 <= m; i += 16) {
        if (const unsigned mask = zeroLanes(flagsOf16(a + i, b + i))) return firstBitAt(i, mask);
    }
    return firstBitAt(m - 16, zeroLanes(flagsOf16(a + m - 16, b + m - 16)));
}

scans::Scan scans::blocksOf32() noexcept {
#ifdef VOK_X86_SCANS
    if (hasAvx2()) return scanBlocksOf32;
#endif
    return nullptr;
}

scans::Scan scans::blocksOf64() noexcept {
#ifdef VOK_X86_SCANS
    if (hasAvx512()) return scanBlocksOf64;
#endif
    return nullptr;
}

compares::Compare compares::blocksOf32() noexcept {
#ifdef VOK_X86_SCANS
    if (hasAvx2()) return compareFromBlocksOf32<compareLongBlocksOf32>;
#endif
    return nullptr;
}

compares::Compare compares::blocksOf64() noexcept {
#ifdef VOK_X86_SCANS
    if (hasAvx512()) return compareFromBlockOf64<compareLongBlocksOf64>;
#endif
    return nullptr;
}

}  // namespace vok
