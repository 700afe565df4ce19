// The XML parser on arbitrary bytes, and the document it makes written out again.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "vok/xml/Parser.h"
#include "vok/xml/XmlHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    vok::xml::Parser parser(in, "fuzz.xml");
    const bool keepBlanks = size > 0 && (data[0] & 1) != 0;
    const auto document = parser.readFile(keepBlanks);
    (void)vok::xml::writeXmlHeader(*document, "schema", "style.xsl");
    return 0;
}
