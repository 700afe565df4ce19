#include "vok/ArrayBase.h"

namespace vok {

std::uint32_t grownCapacity(std::uint32_t n, std::uint32_t growthStep) noexcept
{
    const std::uint64_t chunk = std::max<std::uint64_t>({n / 8, growthStep, 32});
    const std::uint64_t capacity = chunk * (n / chunk + 1);
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(capacity, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace vok
