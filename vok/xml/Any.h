// A generic element that keeps whatever tag it was given: what the parser makes for every tag
// unless a factory of its own says otherwise.
#pragma once

#include "vok/xml/XmlContainer.h"

namespace vok::xml {

class Any : public XmlContainer {
public:
    explicit Any(const STRING& tag) : tag(tag) {}

    STRING getTag() const override { return tag; }
    void setTag(const STRING& newTag) override { tag = newTag; }
    // Inline exactly when the "display" property of the style attribute is "inline".
    bool isInline() const override;
    bool isBlock() const override { return !isInline(); }
    bool isSimpleTag() const override { return false; }
    // Every element but one whose "display" property is "none".
    bool isTextNode() const override;
    // The element default; in XML an element that would write nothing (no tag, no attributes,
    // no content) is refused: its document would lack it, or lack its root.
    STRING generate(int mode) const override;
    Element* createNew() const override;

private:
    // The "display" property from the style cache (empty without a style attribute).
    STRING displayValue() const;

    STRING tag;
};

}  // namespace vok::xml
