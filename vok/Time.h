// A time of day to the second.
#pragma once

#include <compare>
#include <cstdint>

namespace vok {

struct Time {
    std::int32_t key() const { return hour * 65536 + minute * 256 + second; }
    friend bool operator==(const Time& a, const Time& b) { return a.key() == b.key(); }
    friend std::strong_ordering operator<=>(const Time& a, const Time& b) { return a.key() <=> b.key(); }

    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
};

}  // namespace vok
