#include "vok/xml/XmlHeader.h"

#include "vok/xml/Element.h"

namespace vok::xml {

STRING writeXmlHeader(const Element& element, const STRING& docTypeName, const STRING& styleSheet)
{
    STRING text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n";
    if (!docTypeName.isEmpty())
        text += "<!DOCTYPE " + docTypeName + " SYSTEM \"" + docTypeName + ".dtd\">\n";
    if (!styleSheet.isEmpty())
        text += "<?xml-stylesheet type=\"text/xsl\" href=\"" + styleSheet + "\" ?>\n";
    text += element.generate(MODE_XML);
    // The declaration names a single-byte encoding, so the bytes must be single-byte too.
    if (text.getCharset() == CHARSET_UTF8)
        return text.convertCharset(CHARSET_ANSI);
    return text;
}

}  // namespace vok::xml
