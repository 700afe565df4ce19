// Checks an element tree against an XML Schema document that is itself an element tree:
// which children an element may take, which attributes it may carry and their values.
#pragma once

#include "vok/Array.h"
#include "vok/ArrayOfStrings.h"
#include "vok/STRING.h"
#include "vok/xml/Element.h"

namespace vok::xml {

// Namespace names of XML Schema and of its instance attributes.
extern const char* const schemaNamespace;
extern const char* const schemaInstanceNamespace;

class Validator {
public:
    // schema: the root element of the schema document (not owned).
    explicit Validator(Element* schema) noexcept : schema(schema) {}

    Element* findSimpleType(const Element* schemaRoot, const STRING& typeName) const;
    void getEnumerationValues(const Element* simpleType, ArrayOfStrings& values) const;
    Element* findGroup(const STRING& name);
    Element* findAttributeGroup(const STRING& name);
    Element* resolveGroup(Element* group);
    Element* findParticle(Element* definition);
    void collectElements(Element* particle, ArrayOfStrings& names, XmlArray* declarations);
    void collectAttributes(Element* container, ArrayOfStrings& names, XmlArray* declarations);
    void getValidAttributes(Element* element, ArrayOfStrings& names, XmlArray* declarations);
    STRING getAttributeType(Element* element, const STRING& attributeName);
    void getValidValues(Element* element, int index, ArrayOfStrings& values);
    bool checkValue(const STRING& value, const STRING& typeName);
    bool checkAttribute(Element* element, const STRING& name, const STRING& value);
    bool isValidChild(Element* parent, Element* child);

    // Makes this validator check root: finds the top-level element declaration of root's
    // local name and gives root this validator, its complexType and type name. False when
    // the schema declares no such element with a named complexType.
    bool attachTo(Element* root);

    Element* schema;
    XmlArray groups;
    XmlArray attributeGroups;
    STRING lastError;

private:
    // Group and attribute-group references that lead back into a group being expanded are
    // skipped, so a looping schema ends.
    XmlArray expanding;
    bool isExpanding(const Element* group) const;
    Element* findTopLevel(XmlArray& cache, const char* kind, const STRING& name);
    Element* findTypeDefinition(const char* kind, const STRING& name) const;
};

// The process-wide registry of validators (not owned). Nothing in the system adds to it.
extern Array<Validator*> validators;

}  // namespace vok::xml
