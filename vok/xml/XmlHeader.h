// The text of an XML file: declaration, optional DOCTYPE and stylesheet lines, then the element.
#pragma once

#include "vok/STRING.h"

namespace vok::xml {

class Element;

// <?xml version="1.0" encoding="iso-8859-1" ?> and a line feed; when docTypeName is not empty
// <!DOCTYPE name SYSTEM "name.dtd"> and a line feed; when styleSheet is not empty
// <?xml-stylesheet type="text/xsl" href="styleSheet" ?> and a line feed; then the element as XML.
// Text marked UTF-8 is converted to Windows-1252 to match the declaration.
STRING writeXmlHeader(const Element& element, const STRING& docTypeName, const STRING& styleSheet);

}  // namespace vok::xml
