// The XML parser on arbitrary bytes, and the document it makes written out again (or refused
// by the writer).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "vok/xml/Parser.h"
#include "vok/xml/XmlHeader.h"
#include "vok/xml/xmlCharacters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    vok::xml::Parser parser(in, "fuzz.xml");
    const bool keepBlanks = size > 0 && (data[0] & 1) != 0;
    const auto document = parser.readFile(keepBlanks);
    try {
        (void)vok::xml::writeXmlHeader(*document, "schema", "style.xsl");
    } catch (const vok::xml::UnwritableXml&) {
        // a name or construct XML cannot carry: refused, never written wrong
    }
    return 0;
}
