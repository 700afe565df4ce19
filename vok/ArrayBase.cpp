/*
 * Rounds an array's requested element count up to the capacity it reserves, by powers of two or by
 * chunk multiples.
 */
#include "vok/ArrayBase.h"

#include <bit>

namespace vok {

std::uint32_t grownCapacity(std::uint32_t n, std::uint32_t growthStep) noexcept {
    constexpr std::uint32_t smallest = 4;
    constexpr std::uint32_t defaultChunk = 32;
    if (n < defaultChunk && growthStep <= defaultChunk) return std::max(smallest, std::bit_ceil(n + 1));
    const std::uint64_t chunk = std::max<std::uint64_t>({n / 8, growthStep, 32});
    // In 64 bits, as n near UINT32_MAX rounds past it before the clamp below.
    const std::uint64_t capacity = chunk * (n / chunk + 1);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(capacity, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace vok
