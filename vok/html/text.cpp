// Inline text runs and line breaks.
#include "vok/html/text.h"

#include <algorithm>
#include <charconv>

namespace vok::html {

namespace {

// Font size percentages of the HTML sizes 0 to 7.
constexpr int fontSizePercent[] = {0, 66, 90, 100, 112, 150, 200, 300};

}  // namespace

HTML_TEXT::HTML_TEXT(const STRING& text) { addText(text, true); }

// An element with attributes to write is tagged SPAN; otherwise the text is written without a tag
// of its own.
STRING HTML_TEXT::getTag() const { return getAttributes(3).isEmpty() ? STRING() : STRING("SPAN"); }

void HTML_TEXT::copyTo(xml::Element* target) const {
    // The base part is copied first; the font settings apply only when the target is a text run.
    HtmlBase::copyTo(target);
    if (auto* run = dynamic_cast<HTML_TEXT*>(target)) {
        run->bold = bold;
        run->underline = underline;
        run->italic = italic;
        run->size = size;
    }
}

STRING HTML_TEXT::getAttributes(int mode) const {
    STRING text = HtmlBase::getAttributes(mode);
    STRING font;
    if (italic) font += "font-style:italic;";
    if (underline) font += "text-decoration:underline;";
    if (bold) font += "font-weight:bold;";
    if (size != 0) {
        char digits[8] = {};
        // Clamping keeps the index inside the eight-entry table, so size 5 gives "font-size:150%;"
        // and 9 counts as 7.
        const int percent = fontSizePercent[std::clamp(size, 0, 7)];
        // The last byte of digits stays zero, so the text ends after at most 7 characters.
        std::to_chars(digits, digits + sizeof digits - 1, percent);
        font += "font-size:";
        font += digits;
        font += "%;";
    }
    appendStyleAttribute(text, font, mode);
    return text;
}

void LINE_BREAK::getValidAttributes(ArrayOfStrings& names) {
    names.push(STRING("clear"));
    HtmlBase::getValidAttributes(names);
}

}  // namespace vok::html
