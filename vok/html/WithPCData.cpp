// Text children of HTML elements, with line feeds turned into line breaks when asked.
#include <memory>
#include <string>

#include "vok/html/interfaces.h"
#include "vok/html/text.h"
#include "vok/xml/XmlText.h"

namespace vok::html {

namespace {

// Adds the child with the validity check; a refused child is freed (its message node
// stands in for it).
void addChecked(HtmlBase& element, std::unique_ptr<xml::Element> child) {
    if (element.addObject(child.get(), false) == child.get()) child.release();
}

void addCharacterData(HtmlBase& element, const std::string& bytes, int charset) {
    STRING text(bytes.c_str());
    if (!text.isEmpty()) text.setCharset(charset);
    addChecked(element, std::make_unique<xml::PCData>(text));
}

}  // namespace

bool WithPCData::isValidChild(xml::Element* child) { return child->getTag().isEmpty() || isListedChild(child); }

void WithPCData::addText(const STRING& text, bool convertLineBreaks) {
    if (!convertLineBreaks) {
        addChecked(*this, std::make_unique<xml::PCData>(text));
        return;
    }
    std::string line;
    for (int i = 0; i < text.length(); ++i) {
        const char c = text[i];
        if (c == '\r') continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        addCharacterData(*this, line, text.getCharset());
        addChecked(*this, std::make_unique<LINE_BREAK>());
        line.clear();
    }
    if (!line.empty()) addCharacterData(*this, line, text.getCharset());
}

}  // namespace vok::html
