// One CSS property value: its text and four flag bytes that travel with it.
#pragma once

#include <cstdint>

#include "vok/STRING.h"

namespace vok::css {

class Value : public STRING {
public:
    using STRING::STRING;
    Value() noexcept = default;
    Value(const STRING& text) noexcept : STRING(text) {}  // NOLINT: a text is a plain value

    // 1 when the declaration ended in "!important".
    std::uint8_t important = 0;
    // 1 when the value was filled in by expanding a shorthand property.
    std::uint8_t fromShorthand = 0;
    // Carried along with every copy; not set by the declaration parser.
    std::uint8_t extra1 = 0;
    std::uint8_t extra2 = 0;
};

}  // namespace vok::css
