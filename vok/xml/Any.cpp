#include "vok/xml/Any.h"

#include "vok/css/Styles.h"
#include "vok/xml/xmlCharacters.h"

namespace vok::xml {

STRING Any::displayValue() const {
    // The style cache is made on first use; asking for it changes nothing a caller can see.
    return (*const_cast<Any*>(this)->getStyles())[css::DISPLAY];
}

bool Any::isInline() const { return displayValue() == "inline"; }

bool Any::isTextNode() const { return !(displayValue() == "none"); }

STRING Any::generate(int mode) const {
    STRING text = XmlContainer::generate(mode);
    if (mode == MODE_XML && text.isEmpty()) throw UnwritableXml("an element without tag, attributes or content");
    return text;
}

Element* Any::createNew() const { return new Any(tag); }

}  // namespace vok::xml
