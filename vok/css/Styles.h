// The values of the 54 supported CSS properties of one element or rule.
#pragma once

#include <array>

#include "vok/css/Value.h"

namespace vok::css {

// Member indexes of Styles, in member order.
enum Property : int {
    BACKGROUND,
    BACKGROUND_COLOR,
    BACKGROUND_IMAGE,
    DISPLAY,
    FLOAT,
    POSITION,
    LEFT,
    RIGHT,
    TOP,
    BOTTOM,
    WIDTH,
    HEIGHT,
    MARGIN,
    MARGIN_LEFT,
    MARGIN_RIGHT,
    MARGIN_TOP,
    MARGIN_BOTTOM,
    PADDING,
    PADDING_LEFT,
    PADDING_RIGHT,
    PADDING_TOP,
    PADDING_BOTTOM,
    BORDER,
    BORDER_COLOR,
    BORDER_STYLE,
    BORDER_WIDTH,
    BORDER_LEFT,
    BORDER_RIGHT,
    BORDER_TOP,
    BORDER_BOTTOM,
    BORDER_LEFT_COLOR,
    BORDER_RIGHT_COLOR,
    BORDER_TOP_COLOR,
    BORDER_BOTTOM_COLOR,
    BORDER_LEFT_STYLE,
    BORDER_RIGHT_STYLE,
    BORDER_TOP_STYLE,
    BORDER_BOTTOM_STYLE,
    BORDER_LEFT_WIDTH,
    BORDER_RIGHT_WIDTH,
    BORDER_TOP_WIDTH,
    BORDER_BOTTOM_WIDTH,
    COLOR,
    FONT_FAMILY,
    FONT_SIZE,
    FONT_WEIGHT,
    FONT_STYLE,
    TEXT_DECORATION,
    LETTER_SPACING,
    LINE_HEIGHT,
    TEXT_ALIGN,
    TEXT_INDENT,
    WHITE_SPACE,
    LIST_STYLE_TYPE,
    // Not a property but one past the last: it counts the 54 members and sizes values below, so a
    // new property must go before it.
    PROPERTY_COUNT
};

class Styles {
public:
    // at() checks the index: a member outside 0..53, such as PROPERTY_COUNT, throws
    // std::out_of_range. A negative int turns into a huge size_t and throws the same way.
    Value& operator[](int member) { return values.at(static_cast<std::size_t>(member)); }
    const Value& operator[](int member) const { return values.at(static_cast<std::size_t>(member)); }

    // One Value per member, indexed by Property; each starts default-made and empty until a
    // declaration or a shorthand expansion sets it.
    std::array<Value, PROPERTY_COUNT> values;
};

}  // namespace vok::css
