// The long scans of the comparisons, and the comparison chosen for the processor. A scan tests
// blocks of both texts for a lane where they differ or a has a NUL, four blocks at a time in one
// test while they agree: the 16-byte blocks' lanes joined by their minimum, the wider blocks'
// differences joined and a's lowest bytes beside them, so that each text is read once and agreeing
// texts cost one test per four blocks, as a byte compare's do.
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

// The first flagged of m bytes, 32 <= m <= 128: the blocks at 0, and at 32 and 64 where the text
// goes on past them, then the last one, which ends at m; the bytes it tests again are known to pass.
// For a comparison (endsEqual), m where the last block agrees whole, as the 64-byte blocks below.
template <bool endsEqual>
[[gnu::target("avx2"), gnu::always_inline]] inline std::size_t firstFlaggedOfBlocksOf32(const char* a, const char* b,
                                                                                        std::size_t m) noexcept {
    if (const unsigned mask = zeroLanesOf32(flagsOf32(a, b))) return firstBitAt(0, mask);
    if (m > 64) {
        if (const unsigned mask = zeroLanesOf32(flagsOf32(a + 32, b + 32))) return firstBitAt(32, mask);
        if (m > 96) {
            if (const unsigned mask = zeroLanesOf32(flagsOf32(a + 64, b + 64))) return firstBitAt(64, mask);
        }
    }
    const __m256i x = loadBlockOf32(a + m - 32), equal = _mm256_cmpeq_epi8(x, loadBlockOf32(b + m - 32));
    if (endsEqual && _mm256_movemask_epi8(equal) == -1) return m;
    return firstBitAt(m - 32, zeroLanesOf32(flagsOf32(equal, x)));
}

// Four blocks, from a and b on, in one test: their differences joined (0 where all agree), and,
// for a scan (nuls), 0xFF in each lane where the lowest of a's bytes is a NUL. a's blocks are read
// once for both.
template <bool nuls>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i flaggedOfFourBlocksOf32(const char* a,
                                                                                   const char* b) noexcept {
    const __m256i x0 = loadBlockOf32(a), x1 = loadBlockOf32(a + 32);
    const __m256i x2 = loadBlockOf32(a + 64), x3 = loadBlockOf32(a + 96);
    const __m256i d01 =
        _mm256_or_si256(_mm256_xor_si256(x0, loadBlockOf32(b)), _mm256_xor_si256(x1, loadBlockOf32(b + 32)));
    const __m256i d23 =
        _mm256_or_si256(_mm256_xor_si256(x2, loadBlockOf32(b + 64)), _mm256_xor_si256(x3, loadBlockOf32(b + 96)));
    const __m256i differences = _mm256_or_si256(d01, d23);
    if (!nuls) return differences;
    const __m256i lowest = _mm256_min_epu8(_mm256_min_epu8(x0, x1), _mm256_min_epu8(x2, x3));
    return _mm256_or_si256(differences, _mm256_cmpeq_epi8(lowest, _mm256_setzero_si256()));
}

[[gnu::target("avx2")]] inline bool none(__m256i flagged) noexcept { return _mm256_testz_si256(flagged, flagged); }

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
// two cache lines, and last the four that end at m; the bytes they test again are known to pass.
// So which tests run hangs on the length only, as far as it can. For a comparison (endsEqual), m
// where the last four agree whole: the texts then agree through the NUL at their end, and the
// comparison knows them equal from the test alone.
template <bool endsEqual>
[[gnu::target("avx2,bmi"), gnu::always_inline]] inline std::size_t scanBlocksOf32(const char* a, const char* b,
                                                                                  std::size_t m) noexcept {
    if (m <= 128) return firstFlaggedOfBlocksOf32<endsEqual>(a, b, m);
    if (!none(flaggedOfFourBlocksOf32<true>(a, b))) return firstFlaggedOfFourBlocksOf32(a, b);
    if (m > 256) {
        for (std::size_t i = 128 - (reinterpret_cast<std::uintptr_t>(a) & 31); i + 128 <= m; i += 128) {
            if (!none(flaggedOfFourBlocksOf32<true>(a + i, b + i)))
                return i + firstFlaggedOfFourBlocksOf32(a + i, b + i);
        }
    }
    const std::size_t last = m - 128;
    if (endsEqual && none(flaggedOfFourBlocksOf32<false>(a + last, b + last))) return m;
    return last + firstFlaggedOfFourBlocksOf32(a + last, b + last);
}

// The comparison of texts of 64 bytes and more, the scan inline. Out of line from the one below,
// so that texts shorter than that are compared without a stack frame. The comparisons start on a
// 64-byte boundary, as compareText does, and for the same reason.
[[gnu::target("avx2,bmi"), gnu::noinline, gnu::aligned(64)]] int compareLongBlocksOf32(
    const char* a, std::size_t n, const char* b, const CharTable& weights) noexcept {
    return compareDecidedAt<true>(weights, a, b, n, scanBlocksOf32<true>(a, b, n + 1));
}

// The comparison of texts of 32 bytes and more. Up to 64 bytes, as two 32-byte blocks, at 0 and at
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
    const std::size_t last = n + 1 - 32;
    const __m256i x0 = loadBlockOf32(a), x1 = loadBlockOf32(a + last);
    const __m256i e0 = _mm256_cmpeq_epi8(x0, loadBlockOf32(b)), e1 = _mm256_cmpeq_epi8(x1, loadBlockOf32(b + last));
    if (_mm256_movemask_epi8(_mm256_and_si256(e0, e1)) == -1) return 0;  // alike through both ends
    const std::uint64_t flagged = zeroLanesOf32(flagsOf32(e0, x0)) | std::uint64_t{zeroLanesOf32(flagsOf32(e1, x1))}
                                                                         << last;
    return compareAtDecidingByte<true>(weights, a, b, n, _tzcnt_u64(flagged));
}

// With AVX-512 a block's test gives a bit per lane directly: equal and not NUL (the equal lanes
// of a tested for a bit set); a lane without its bit is flagged.
[[gnu::target("avx512bw,bmi")]] inline std::uint64_t flaggedOf64(__m512i x, std::uint64_t equal) noexcept {
    return ~_mm512_mask_test_epi8_mask(equal, x, x);
}

[[gnu::target("avx512bw,bmi")]] inline std::uint64_t flaggedOf64(const char* a, const char* b) noexcept {
    const __m512i x = _mm512_loadu_si512(a);
    return flaggedOf64(x, _mm512_cmpeq_epi8_mask(x, _mm512_loadu_si512(b)));
}

// The first flagged of m bytes, 64 <= m <= 256: the blocks at 0, and at 64 and 128 where the text
// goes on past them, then the last one, which ends at m; the bytes it tests again are known to pass.
// For a comparison (endsEqual), m where the last block agrees whole: the texts then agree through
// the NUL at its end, and the comparison knows them equal from the test alone.
template <bool endsEqual>
[[gnu::target("avx512bw,bmi"), gnu::always_inline]] inline std::size_t firstFlaggedOfBlocksOf64(
    const char* a, const char* b, std::size_t m) noexcept {
    if (const std::uint64_t flagged = flaggedOf64(a, b)) return firstBitAt(0, flagged);
    if (m > 128) {
        if (const std::uint64_t flagged = flaggedOf64(a + 64, b + 64)) return firstBitAt(64, flagged);
        if (m > 192) {
            if (const std::uint64_t flagged = flaggedOf64(a + 128, b + 128)) return firstBitAt(128, flagged);
        }
    }
    const __m512i x = _mm512_loadu_si512(a + m - 64);
    const std::uint64_t equal = _mm512_cmpeq_epi8_mask(x, _mm512_loadu_si512(b + m - 64));
    if (endsEqual && equal == ~std::uint64_t{0}) return m;
    return firstBitAt(m - 64, flaggedOf64(x, equal));
}

template <bool endsEqual>
[[gnu::target("avx512bw,bmi"), gnu::always_inline]] inline std::size_t scanBlocksOf64(const char* a, const char* b,
                                                                                      std::size_t m) noexcept {
    // As the 32-byte blocks: the first block as it falls, then aligned in a longer text.
    if (const std::uint64_t flagged = flaggedOf64(a, b)) return firstBitAt(0, flagged);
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
            if (const std::uint64_t flagged = flaggedOf64(a + block, b + block)) return firstBitAt(block, flagged);
        }
    }
    // What is left, less than four blocks, from i on; or, less than one, the last block.
    const std::size_t from = std::min(i, m - 64);
    return from + firstFlaggedOfBlocksOf64<endsEqual>(a + from, b + from, m - from);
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
    // Loaded here, not by flaggedOf64(a, b), so that the loads are what the sanitizers leave out.
    const __m512i x = _mm512_loadu_si512(a);
    const std::uint64_t flagged = flaggedOf64(x, _mm512_cmpeq_epi8_mask(x, _mm512_loadu_si512(b)));
    return compareAtDecidingByte(weights, a, b, n, _tzcnt_u64(_bzhi_u64(flagged, n + 1)));
}

// As compareLongBlocksOf32, with 64-byte blocks: texts of 256 bytes and more.
[[gnu::target("avx512bw,bmi"), gnu::noinline, gnu::aligned(64)]] int compareLongestBlocksOf64(
    const char* a, std::size_t n, const char* b, const CharTable& weights) noexcept {
    return compareDecidedAt<true>(weights, a, b, n, scanBlocksOf64<true>(a, b, n + 1));
}

// Shorter texts one block after the other, out of line from the loop above, so that they are
// compared without the stack frame that its registers need.
[[gnu::target("avx512bw,bmi"), gnu::noinline, gnu::aligned(64)]] int compareLongBlocksOf64(
    const char* a, std::size_t n, const char* b, const CharTable& weights) noexcept {
    if (n >= 256) return compareLongestBlocksOf64(a, n, b, weights);
    return compareDecidedAt<true>(weights, a, b, n, firstFlaggedOfBlocksOf64<true>(a, b, n + 1));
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
    if (hasAvx2()) return scanBlocksOf32<false>;
#endif
    return nullptr;
}

scans::Scan scans::blocksOf64() noexcept {
#ifdef VOK_X86_SCANS
    if (hasAvx512()) return scanBlocksOf64<false>;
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
