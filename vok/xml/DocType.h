// The document type declaration, kept as the text that followed "<!DOCTYPE".
#pragma once

#include "vok/xml/XmlText.h"

namespace vok::xml {

class DocType : public XmlText {
public:
    using XmlText::XmlText;

    bool isTextNode() const override { return false; }
    // Nothing for an empty text; otherwise "<!DOCTYPE", a blank unless the text starts with
    // white space, the text and ">".
    STRING generate(int mode) const override;
    Element* createNew() const override;
};

}  // namespace vok::xml
