#include "vok/xml/Mark.h"

#include "vok/xml/Document.h"
#include "vok/xml/encode.h"
#include "vok/xml/xmlCharacters.h"

namespace vok::xml {

STRING Mark::getValue(int) const { return STRING(); }

namespace {

// In XML an instruction needs a name for its target and a body that does not end it early;
// the target "xml" (in any case) is the declaration's, which only opens a document (or stands
// alone).
void requireWritableInstruction(const Mark& mark, const STRING& target, const STRING& value) {
    requireWritableName(target, "instruction");
    if (target.searchText(":") >= 0) throw UnwritableXml("instruction \"" + target + "\" with a colon in its name");
    const XmlContainer* parent = mark.parent;
    const bool opensDocument =
        parent == nullptr || (dynamic_cast<const Document*>(parent) != nullptr && parent->getElement(0) == &mark);
    if (CI_STRING(target) == "xml" && !opensDocument)
        throw UnwritableXml("declaration \"" + target + "\" after the start of the document");
    // A character written as '?' before a '>' would end the instruction as well.
    bool question = false;
    forEachCharacter(value, [&](std::uint32_t c) {
        if (question && c == '>') throw UnwritableXml("instruction \"" + target + "\" holding \"?>\"");
        question = c == '?' || writtenAsQuestionMark(c);
    });
}

}  // namespace

STRING Mark::generate(int mode) const {
    const STRING target = getTag();
    STRING value = getValue(mode);
    if (mode == MODE_XML) {
        // The blanks around the body are layout, as a reader of the instruction takes them.
        value = rawXmlText(value);
        value.trim();
        requireWritableInstruction(*this, target, value);
    }
    STRING text = "<?" + target;
    const STRING attributes = getAttributes(mode);
    if (!attributes.isEmpty()) text += " " + attributes;
    if (!value.isEmpty()) text += " " + value;
    text += " ?>";
    return text;
}

void Mark::getValidChildTags(ArrayOfStrings& tags) { tags.clear(); }

bool Mark::isValidChild(Element*) { return false; }

Declaration::Declaration() : Special("xml") {
    setAttribute("version", "1.0");
    setAttribute("encoding", "iso-8859-1");
}

Element* Declaration::createNew() const { return new Declaration(); }

StyleSheet::StyleSheet() : Special("xml-stylesheet") {
    setAttribute("type", "text/xsl");
    setAttribute("href", STRING());
}

Element* StyleSheet::createNew() const { return new StyleSheet(); }

STRING ProcInstruction::getValue(int) const { return value; }

Element* ProcInstruction::createNew() const { return new ProcInstruction(getTag(), value); }

}  // namespace vok::xml
