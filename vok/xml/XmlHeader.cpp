#include "vok/xml/XmlHeader.h"

#include <cstdint>
#include <string>

#include "vok/STRING_marks.h"
#include "vok/charset.h"
#include "vok/xml/Element.h"

namespace vok::xml {

namespace {

void appendCharacter(std::string& out, std::uint32_t code)
{
    // ISO-8859-1 holds U+0000 to U+00FF, but U+0080 to U+009F are control characters there
    // that no text of ours means: those and everything above U+00FF become references.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        out += static_cast<char>(code);
    else
        out += "&#" + std::to_string(code) + ";";
}

// The text as ISO-8859-1 bytes, whatever its mark; every other character as a decimal
// character reference ("&#8364;"), so nothing is lost and the bytes mean what the
// declaration says.
STRING asLatin1(const STRING& text)
{
    const int charset = text.getCharset();
    const char* pos = text.c_str();
    const char* end = pos + text.length();
    std::string out;
    out.reserve(static_cast<std::size_t>(text.length()));
    while (pos < end) {
        auto byte = static_cast<unsigned char>(*pos);
        if (charset == CHARSET_UTF8 && byte >= 0x80) {
            const char* after = pos;
            const UTF8SequenceDecoder sequence = decodeUTF8Sequence(after, end);
            if (sequence.isValid()) {
                appendCharacter(out, sequence.code());
                pos = after;
                continue;
            }
        }
        ++pos;
        if (charset == CHARSET_OEM)
            byte = oemToAnsiChar(byte);
        appendCharacter(out, ansiToUnicode(byte));
    }
    const int n = static_cast<int>(out.size());
    STRING result;
    result.assignBytes(out.data(), n, markOfBytes(out.data(), n, CHARSET_ANSI));
    return result;
}

}  // namespace

STRING writeXmlHeader(const Element& element, const STRING& docTypeName, const STRING& styleSheet)
{
    STRING text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n";
    if (!docTypeName.isEmpty())
        text += "<!DOCTYPE " + docTypeName + " SYSTEM \"" + docTypeName + ".dtd\">\n";
    if (!styleSheet.isEmpty())
        text += "<?xml-stylesheet type=\"text/xsl\" href=\"" + styleSheet + "\" ?>\n";
    text += element.generate(MODE_XML);
    return asLatin1(text);
}

}  // namespace vok::xml
