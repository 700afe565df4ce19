#include "vok/xml/Any.h"

#include "vok/css/Styles.h"

namespace vok::xml {

STRING Any::displayValue() const {
    // The style cache is made on first use; asking for it changes nothing a caller can see.
    return (*const_cast<Any*>(this)->getStyles())[css::DISPLAY];
}

bool Any::isInline() const { return displayValue() == "inline"; }

bool Any::isTextNode() const { return !(displayValue() == "none"); }

Element* Any::createNew() const { return new Any(tag); }

}  // namespace vok::xml
