// Inline text: a run of text with font settings, and the line break.
#pragma once

#include <cstdint>

#include "vok/html/interfaces.h"

namespace vok::html {

class HTML_TEXT : public WithInline, public InlineElements {
public:
    HTML_TEXT() = default;
    // The text with its line feeds turned into line breaks.
    explicit HTML_TEXT(const STRING& text);
    // "SPAN" when the element writes attributes; empty otherwise, so a plain run of text
    // adds no markup.
    STRING getTag() const override;
    xml::Element* createNew() const override { return new HTML_TEXT; }
    // Copies the font settings as well when the target is a text run.
    void copyTo(xml::Element* target) const override;
    // The stored attributes and a style attribute with the font settings.
    STRING getAttributes(int mode) const override;

    bool bold = false;
    bool underline = false;
    bool italic = false;
    // 0: no size; 1 to 7: the HTML font sizes.
    std::int32_t size = 0;
};

class LINE_BREAK : public SimpleTag, public InlineElements {
public:
    STRING getTag() const override { return "BR"; }
    xml::Element* createNew() const override { return new LINE_BREAK; }
    void getValidAttributes(ArrayOfStrings& names) override;
};

}  // namespace vok::html
