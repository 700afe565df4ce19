// Entity encoding of text and attribute values for XML and HTML output.
#pragma once

#include "vok/STRING.h"

namespace vok::xml {

// The entity of one byte, or the byte itself. In XML the no-break space is written as a
// numeric reference (the named one is not predefined in XML).
STRING encodeXmlChar(char c);
STRING encodeHtmlChar(char c);

// The whole text encoded. Text marked UTF-8 is encoded character by character; other text
// byte by byte. encodeXml also drops the control characters XML cannot carry (all below
// 0x20 except tab, line feed and carriage return).
STRING encodeXml(const STRING& text);
STRING encodeHtml(const STRING& text);

// A text for markup that holds no references (comment, CDATA section, instruction): the
// control characters XML cannot carry removed and every CR LF or lone CR made a line feed, as
// a reader would read it; the character-set mark kept.
STRING rawXmlText(const STRING& text);

// name="value", the value encoded for the mode.
STRING makeAttributeText(const STRING& name, const STRING& value, int mode);

}  // namespace vok::xml
