/*
 * Gives the document node its copy behaviour and turns every attribute operation into a no-op, so
 * a document never holds attributes; its XML is the text of its children.
 */
#include "vok/xml/Document.h"

namespace vok::xml {

Element* Document::createNew() const { return new Document(fileName); }

bool Document::checkAttribute(const STRING&, const STRING&) { return false; }

Element* Document::setAttribute(const STRING&, const STRING&) { return this; }

Element* Document::setAttributeValue(int, const STRING&) { return this; }

void Document::setAttributeName(int, const STRING&) {}

STRING Document::generateDoc() const { return getValue(MODE_XML); }

}  // namespace vok::xml
