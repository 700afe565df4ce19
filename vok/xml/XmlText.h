// Text nodes: character data (encoded on output), CDATA sections (written raw) and comments.
#pragma once

#include "vok/xml/Element.h"

namespace vok::xml {

// A text node stores its text as given and reports itself inline; the subclasses differ only in
// how they write it.
class XmlText : public Element {
public:
    XmlText() = default;
    explicit XmlText(const STRING& text) : text(text) {}

    STRING getTag() const override;
    STRING getValue(int mode) const override;
    void setValue(const STRING& value) override;
    bool isInline() const override { return true; }
    bool isBlock() const override { return false; }
    bool isSimpleTag() const override { return false; }
    // Comment overrides this to false, so only character data and CDATA count as text nodes.
    bool isTextNode() const override { return true; }

    const STRING& getText() const noexcept { return text; }

protected:
    STRING text;
};

class PCData : public XmlText {
public:
    using XmlText::XmlText;
    // It encodes the text for XML or HTML output, and returns it unencoded in raw mode or under a
    // parent that keeps raw text.
    STRING getValue(int mode) const override;
    Element* createNew() const override;
};

class CData : public XmlText {
public:
    using XmlText::XmlText;
    // In XML it writes a CDATA section; in every other mode it writes the bare text.
    STRING generate(int mode) const override;
    Element* createNew() const override;
};

class Comment : public XmlText {
public:
    using XmlText::XmlText;
    bool isTextNode() const override { return false; }
    STRING generate(int mode) const override;
    Element* createNew() const override;
};

}  // namespace vok::xml
