#pragma once
// The scan for the first deciding byte of two long texts, behind the comparisons: with 64-byte
// blocks where the processor has AVX-512 (BW), 32-byte blocks where it has AVX2, else 16-byte
// blocks; chosen once, at the first call. Where the processor has AVX2 or AVX-512, the whole
// comparison of two texts, of any length, is one function built for it, chosen the same way.

#include <atomic>
#include <cstddef>

#include "vok/collation.h"

namespace vok {

// Each way on its own, so that the tests can hold them all to the same cases; a null where the
// build or the processor lacks what it needs.
namespace scans {
using Scan = std::size_t (*)(const char*, const char*, std::size_t) noexcept;
// The chosen way; at first the chooser, which puts the chosen way in its place.
extern std::atomic<Scan> chosen;
std::size_t blocksOf16(const char* a, const char* b, std::size_t m) noexcept;
Scan blocksOf32() noexcept;
Scan blocksOf64() noexcept;

}  // namespace scans

// The comparisons of two texts, as the scans. n is the shorter text's length: a[n] or b[n] is the
// NUL that ends it, and every byte up to n of both must be readable. Texts of fewer than
// kLongTextBytes are compared within them as compareShort does, so that a caller makes one call
// whatever the length, and needs no test of its own before it. The arguments in the order that a
// comparison of two texts holds them once it has n in na's place.
namespace compares {
using Compare = int (*)(const char* a, std::size_t n, const char* b, const CharTable& weights) noexcept;
extern std::atomic<Compare> chosen;
// Through the chosen scan.
int anyProcessor(const char* a, std::size_t n, const char* b, const CharTable& weights) noexcept;
Compare blocksOf32() noexcept;
Compare blocksOf64() noexcept;

}  // namespace compares

// Index of the first of the m bytes where a and b differ or a has a NUL; there must be one, and
// all m bytes of both texts must be readable. For m > 64.
inline std::size_t firstFlaggedLong(const char* a, const char* b, std::size_t m) noexcept {
    return scans::chosen.load(std::memory_order_relaxed)(a, b, m);
}

// The length from which the chosen ways test 32-byte blocks.
inline constexpr std::size_t kLongTextBytes = 32;

// Three-way comparison through the weights of two texts, n the shorter one's length, the way
// chosen for the processor.
inline int compareChosenWay(const CharTable& weights, const char* a, std::size_t n, const char* b) noexcept {
    return compares::chosen.load(std::memory_order_relaxed)(a, n, b, weights);
}

}  // namespace vok
