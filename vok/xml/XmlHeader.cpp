#include "vok/xml/XmlHeader.h"

#include <cstdint>
#include <string>

#include "vok/STRING_marks.h"
#include "vok/xml/Element.h"
#include "vok/xml/encode.h"
#include "vok/xml/xmlCharacters.h"

namespace vok::xml {

namespace {

// The text as ISO-8859-1 bytes, whatever its mark; every other character as a decimal
// character reference ("&#8364;"), so nothing is lost and the bytes mean what the
// declaration says. What XML or ISO-8859-1 cannot carry becomes '?', as an invalid sequence
// does.
STRING asLatin1(const STRING& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.length()));
    forEachCharacter(text, [&out](std::uint32_t code) {
        if (writtenAsQuestionMark(code))
            out += '?';
        else if (code <= 0xFF)
            out += static_cast<char>(code);
        else
            out += "&#" + std::to_string(code) + ";";
    });
    const int n = static_cast<int>(out.size());
    STRING result;
    result.assignBytes(out.data(), n, markOfBytes(out.data(), n, CHARSET_ANSI));
    return result;
}

}  // namespace

STRING writeXmlHeader(const Element& element, const STRING& docTypeName, const STRING& styleSheet) {
    STRING text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n";
    if (!docTypeName.isEmpty()) {
        requireWritableName(docTypeName, "document type");
        text += "<!DOCTYPE " + docTypeName + " SYSTEM \"" + docTypeName + ".dtd\">\n";
    }
    if (!styleSheet.isEmpty())
        text += "<?xml-stylesheet type=\"text/xsl\" " + makeAttributeText("href", styleSheet, MODE_XML) + " ?>\n";
    text += element.generate(MODE_XML);
    return asLatin1(text);
}

}  // namespace vok::xml
