// Text nodes: their content and copies.
#include "vok/xml/XmlText.h"

namespace vok::xml {

// With no attributes as well, this empty tag makes Element::generate return the value alone, with
// no markup around it.
STRING XmlText::getTag() const { return STRING(); }
STRING XmlText::getValue(int) const { return text; }
void XmlText::setValue(const STRING& value) { text = value; }

// Each createNew makes a node of its own class that holds the same text.
Element* PCData::createNew() const { return new PCData(text); }
Element* CData::createNew() const { return new CData(text); }
Element* Comment::createNew() const { return new Comment(text); }

}  // namespace vok::xml
