// The property table. "padding-bottom" stands twice; a lookup always stops at the first.
#include "vok/css/propertyTable.h"

#include "vok/collation.h"

namespace vok::css {

// Each row holds name, Styles member, inherited, shorthand and initial text. Each of the 54
// members has a name here, one of them on two rows, so there are 55 named rows. Lookup ignores
// case and runs to the null name, so the order of rows decides only which duplicate wins.
const PropertyRow propertyTable[] = {
    {"background", BACKGROUND, false, true, nullptr},
    {"background-color", BACKGROUND_COLOR, true, false, "transparent"},
    {"background-image", BACKGROUND_IMAGE, false, false, "none"},
    {"border", BORDER, false, true, nullptr},
    {"border-color", BORDER_COLOR, false, true, nullptr},
    {"border-bottom", BORDER_BOTTOM, false, true, nullptr},
    {"border-bottom-color", BORDER_BOTTOM_COLOR, false, false, nullptr},
    {"border-bottom-style", BORDER_BOTTOM_STYLE, false, false, "none"},
    {"border-bottom-width", BORDER_BOTTOM_WIDTH, false, false, nullptr},
    {"border-left", BORDER_LEFT, false, true, nullptr},
    {"border-left-color", BORDER_LEFT_COLOR, false, false, nullptr},
    {"border-left-style", BORDER_LEFT_STYLE, false, false, "none"},
    {"border-left-width", BORDER_LEFT_WIDTH, false, false, nullptr},
    {"border-top", BORDER_TOP, false, true, nullptr},
    {"border-top-color", BORDER_TOP_COLOR, false, false, nullptr},
    {"border-top-style", BORDER_TOP_STYLE, false, false, "none"},
    {"border-top-width", BORDER_TOP_WIDTH, false, false, nullptr},
    {"border-right", BORDER_RIGHT, false, true, nullptr},
    {"border-right-color", BORDER_RIGHT_COLOR, false, false, nullptr},
    {"border-right-style", BORDER_RIGHT_STYLE, false, false, "none"},
    {"border-right-width", BORDER_RIGHT_WIDTH, false, false, nullptr},
    {"border-style", BORDER_STYLE, false, true, nullptr},
    {"border-width", BORDER_WIDTH, false, true, nullptr},
    {"bottom", BOTTOM, false, false, nullptr},
    {"color", COLOR, true, false, nullptr},
    {"display", DISPLAY, false, false, "inline"},
    {"float", FLOAT, false, false, "none"},
    {"font-family", FONT_FAMILY, true, false, nullptr},
    {"font-size", FONT_SIZE, true, false, nullptr},
    {"font-style", FONT_STYLE, true, false, nullptr},
    {"font-weight", FONT_WEIGHT, true, false, nullptr},
    {"height", HEIGHT, false, false, nullptr},
    {"left", LEFT, false, false, nullptr},
    {"letter-spacing", LETTER_SPACING, true, false, nullptr},
    {"line-height", LINE_HEIGHT, true, false, nullptr},
    {"list-style-type", LIST_STYLE_TYPE, true, false, nullptr},
    {"margin", MARGIN, false, true, nullptr},
    {"margin-left", MARGIN_LEFT, false, false, nullptr},
    {"margin-right", MARGIN_RIGHT, false, false, nullptr},
    {"margin-top", MARGIN_TOP, false, false, nullptr},
    {"margin-bottom", MARGIN_BOTTOM, false, false, nullptr},
    {"padding", PADDING, false, true, nullptr},
    {"padding-bottom", PADDING_BOTTOM, false, false, nullptr},
    {"padding-left", PADDING_LEFT, false, false, nullptr},
    {"padding-right", PADDING_RIGHT, false, false, nullptr},
    {"padding-top", PADDING_TOP, false, false, nullptr},
    {"padding-bottom", PADDING_BOTTOM, false, false, nullptr},
    {"position", POSITION, false, false, "static"},
    {"right", RIGHT, false, false, nullptr},
    {"text-align", TEXT_ALIGN, true, false, "left"},
    {"text-decoration", TEXT_DECORATION, false, false, nullptr},
    {"text-indent", TEXT_INDENT, true, false, nullptr},
    {"top", TOP, false, false, nullptr},
    {"white-space", WHITE_SPACE, false, false, "normal"},
    {"width", WIDTH, false, false, nullptr},
    {nullptr, 0, false, false, nullptr},
};

// A linear scan over the rows until the null name, returning at the first equal name; its cost
// grows with the row count.
const PropertyRow* findProperty(const char* name) {
    for (const PropertyRow* row = propertyTable; row->name != nullptr; ++row)
        if (compareTextIgnoreCase(row->name, name) == 0) return row;
    // For an unknown name, parseDeclarations drops the declaration and Styles::find gives null.
    return nullptr;
}

}  // namespace vok::css
