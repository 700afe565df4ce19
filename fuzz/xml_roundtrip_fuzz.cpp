// The XML writer on whatever the parser makes of arbitrary bytes. The root element it writes
// is well-formed for an outside reader (libxml2), and read back it gives a tree that writes the
// same bytes again. Refusing a tree (a name that is no XML name, a declaration inside an
// element) is the writer's documented answer and ends the round.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include "vok/xml/Any.h"
#include "vok/xml/Parser.h"
#include "vok/xml/XmlHeader.h"
#include "vok/xml/xmlCharacters.h"

namespace {

std::unique_ptr<vok::xml::Document> parse(const std::string& text) {
    std::istringstream in(text);
    vok::xml::Parser parser(in, "fuzz.xml");
    return parser.readFile(false);
}

// The document's first element, as the schema kit takes its root.
const vok::xml::Element* rootOf(const vok::xml::Document& document) {
    for (int i = 0; i < document.getNumObjects(); ++i)
        if (const auto* element = dynamic_cast<const vok::xml::Any*>(document.getElement(i))) return element;
    return nullptr;
}

// The file's bytes, or nothing when the writer refused the tree.
std::optional<std::string> written(const vok::xml::Element& root) {
    try {
        const vok::STRING text = vok::xml::writeXmlHeader(root, "", "");
        return std::string(text.c_str(), static_cast<std::size_t>(text.length()));
    } catch (const vok::xml::UnwritableXml&) {
        return std::nullopt;
    }
}

// Set when libxml2 finds a name that is no name of XML with namespaces: a QName with more than
// one colon or an empty part, an instruction named with a colon. (A prefix nobody declared is a
// matter of the document's declarations, not of its names, and passes.)
bool badName = false;

void noteNamespaceError(void*, xmlErrorPtr error) {
    if (error->domain == XML_FROM_NAMESPACE && (error->code == XML_NS_ERR_QNAME || error->code == XML_NS_ERR_COLON))
        badName = true;
}

bool isWellFormed(const std::string& bytes) {
    badName = false;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    xmlSetStructuredErrorFunc(nullptr, noteNamespaceError);
    xmlDocPtr document = xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), "roundtrip.xml",
                                           nullptr, XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    const bool wellFormed = document != nullptr && context->wellFormed != 0 && !badName;
    xmlFreeDoc(document);
    xmlFreeParserCtxt(context);
    return wellFormed;
}

[[noreturn]] void fail(const char* what, const std::string& first, const std::string& second) {
    std::fprintf(stderr, "%s\n--- first write ---\n%s\n--- second write ---\n%s\n", what, first.c_str(),
                 second.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    xmlInitParser();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto first = parse(std::string(reinterpret_cast<const char*>(data), size));
    const vok::xml::Element* root = rootOf(*first);
    if (root == nullptr) return 0;
    const std::optional<std::string> text = written(*root);
    if (!text) return 0;
    if (!isWellFormed(*text)) fail("libxml2 refuses what the writer wrote", *text, "");
    const auto second = parse(*text);
    const vok::xml::Element* again = rootOf(*second);
    if (again == nullptr) fail("the written document has no root element", *text, "");
    const std::optional<std::string> textAgain = written(*again);
    if (!textAgain) fail("the writer refuses the tree read from its own output", *text, "");
    if (*textAgain != *text) fail("the round trip changed the text", *text, *textAgain);
    return 0;
}
