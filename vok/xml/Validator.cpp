// Answers of the validation operations from an XML Schema document held as an element tree.
#include "vok/xml/Validator.h"

#include <cstring>
#include <optional>

#include "vok/xml/XmlContainer.h"
#include "vok/xml/XmlText.h"

namespace vok::xml {

// Schema lookups select children by these namespace names, not by prefix. A schema may therefore
// bind its namespace to any prefix.
const char* const schemaNamespace = "http://www.w3.org/2001/XMLSchema";
const char* const schemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

Array<Validator*> validators(32);

namespace {

// Keeps a group on the stack of groups being expanded while it is expanded.
class ExpansionGuard {
public:
    // The guard pushes the group when it is built and pops the last entry when it is destroyed.
    // That pop is correct only while guards nest strictly. Copying is deleted so that one push is
    // never popped twice.
    ExpansionGuard(XmlArray& stack, Element* group) : stack(stack) { stack.push(group); }
    ~ExpansionGuard() { stack.removeElementAt(stack.getCount() - 1); }
    ExpansionGuard(const ExpansionGuard&) = delete;
    ExpansionGuard& operator=(const ExpansionGuard&) = delete;

private:
    XmlArray& stack;
};

// Text of digits only, after an optional sign from signs.
bool isSignedDigits(const STRING& value, const char* signs) {
    // Example: "-12" with signs "+-" skips the sign and then checks the digits, so it passes. With
    // signs "+", the '-' fails at index 0. An empty value or a lone sign passes, because the loop
    // has nothing to reject.
    int i = 0;
    if (value.length() > 0 && std::strchr(signs, value[0]) != nullptr) i = 1;
    for (; i < value.length(); ++i)
        if (value[i] < '0' || value[i] > '9') return false;
    return true;
}

// The first child of root of that kind (in the schema namespace) whose "name" is name.
Element* findNamedChild(const Element* root, const char* kind, const STRING& name) {
    // Only direct children of root of that kind are searched, linearly. The first one whose "name"
    // matches wins, and a null root gives null.
    if (root == nullptr) return nullptr;
    XmlArray definitions;
    root->getChildElements(definitions, kind, schemaNamespace);
    for (Element* definition : definitions)
        if (definition->getAttribute("name") == name) return definition;
    return nullptr;
}

// A named declaration joins the lists; one without a name (a reference) does not.
void appendDeclaration(Element* declaration, ArrayOfStrings& names, XmlArray* declarations) {
    // names and declarations grow together, so index i in one matches index i in the other.
    // getAttributeType depends on this. A null declarations array collects names only.
    const STRING name = declaration->getAttribute("name");
    if (name.isEmpty()) return;
    names.push(name);
    if (declarations != nullptr) declarations->push(declaration);
}

}  // namespace

// The check uses pointer identity and scans linearly over the groups currently on the expansion
// stack.
bool Validator::isExpanding(const Element* group) const {
    for (const Element* e : expanding)
        if (e == group) return true;
    return false;
}

Element* Validator::findSimpleType(const Element* schemaRoot, const STRING& typeName) const {
    return findNamedChild(schemaRoot, "simpleType", typeName);
}

// values is cleared first. Only the first restriction child is read, and enumerations with an
// empty value are dropped. simpleType must not be null.
void Validator::getEnumerationValues(const Element* simpleType, ArrayOfStrings& values) const {
    values.clear();
    const Element* restriction = simpleType->findElement("restriction", schemaNamespace);
    if (restriction == nullptr) return;
    XmlArray enumerations;
    restriction->getChildElements(enumerations, "enumeration", schemaNamespace);
    for (const Element* enumeration : enumerations) {
        const STRING value = enumeration->getAttribute("value");
        if (!value.isEmpty()) values.push(value);
    }
}

// The cache is filled on the first lookup with every top-level element of that kind and is
// searched on later calls. If the schema has none of that kind, the cache stays empty and is
// fetched again on each call.
Element* Validator::findTopLevel(XmlArray& cache, const char* kind, const STRING& name) {
    if (schema == nullptr) return nullptr;
    if (cache.isEmpty()) schema->getChildElements(cache, kind, schemaNamespace);
    for (Element* e : cache)
        if (e->getAttribute("name") == name) return e;
    return nullptr;
}

Element* Validator::findGroup(const STRING& name) { return findTopLevel(groups, "group", name); }

Element* Validator::findAttributeGroup(const STRING& name) {
    return findTopLevel(attributeGroups, "attributeGroup", name);
}

// A ref is followed to the top-level group of that name. An unknown ref, or a group already on the
// stack, gives null. The group stays marked only while findParticle runs, which may recurse
// through a nested group.
Element* Validator::resolveGroup(Element* group) {
    const STRING ref = group->getAttribute("ref");
    if (!ref.isEmpty()) group = findGroup(ref);
    if (group == nullptr || isExpanding(group)) return nullptr;
    ExpansionGuard guard(expanding, group);
    return findParticle(group);
}

// The kinds are tried in this order and the first one found wins. So a definition holding both a
// sequence and a group yields the sequence.
Element* Validator::findParticle(Element* definition) {
    for (const char* kind : {"sequence", "choice", "all"})
        if (Element* particle = definition->findElement(kind, schemaNamespace)) return particle;
    if (Element* group = definition->findElement("group", schemaNamespace)) return resolveGroup(group);
    return nullptr;
}

// Declarations are gathered depth-first in document order. Nested compositors are entered and
// groups are expanded, so a declaration reached by two paths appears twice.
void Validator::collectElements(Element* particle, ArrayOfStrings& names, XmlArray* declarations) {
    // Tags are compared as qualified strings built with the schema's own prefix. A prefix "xs"
    // gives "xs:element"; no prefix gives "element".
    const STRING prefix = particle->getNamespacePrefix(schemaNamespace);
    const auto qualified = [&prefix](const char* local) {
        return prefix.isEmpty() ? STRING(local) : prefix + ":" + local;
    };
    // The content of a group is collected with its group marked, also when the group was
    // resolved before (findParticle), so a reference back into it ends there.
    Element* owner = particle->parent;
    // The optional holds a guard only when the owner is a group that is not yet marked. The guard
    // then pops when the function returns.
    std::optional<ExpansionGuard> ownerGuard;
    if (owner != nullptr && owner->getTag() == qualified("group") && !isExpanding(owner))
        ownerGuard.emplace(expanding, owner);
    for (int i = 0; i < particle->getNumObjects(); ++i) {
        Element* child = particle->getElement(i);
        const STRING tag = child->getTag();
        if (tag == qualified("element")) {
            appendDeclaration(child, names, declarations);
        } else if (tag == qualified("choice") || tag == qualified("sequence") || tag == qualified("all")) {
            collectElements(child, names, declarations);
        } else if (tag == qualified("group")) {
            // The group stays marked while its content is collected, so a reference back
            // into it contributes nothing instead of recursing for ever.
            const STRING ref = child->getAttribute("ref");
            // A group element without a ref is expanded in place. A group element with a ref is
            // replaced by the top-level group it names.
            Element* group = ref.isEmpty() ? child : findGroup(ref);
            if (group == nullptr || isExpanding(group)) continue;
            ExpansionGuard guard(expanding, group);
            if (Element* content = findParticle(group)) collectElements(content, names, declarations);
        }
    }
}

void Validator::collectAttributes(Element* container, ArrayOfStrings& names, XmlArray* declarations) {
    XmlArray found;
    container->getChildElements(found, "attribute", schemaNamespace);
    for (Element* attribute : found) appendDeclaration(attribute, names, declarations);
    container->getChildElements(found, "attributeGroup", schemaNamespace);
    for (Element* reference : found) {
        Element* group = findAttributeGroup(reference->getAttribute("ref"));
        if (group == nullptr || isExpanding(group)) continue;
        ExpansionGuard guard(expanding, group);
        collectAttributes(group, names, declarations);
    }
}

// Both outputs are cleared first. Attributes come from the element's complexTypeDef and, when it
// has simpleContent with an extension, from that extension too. An element without a
// complexTypeDef gets empty lists.
void Validator::getValidAttributes(Element* element, ArrayOfStrings& names, XmlArray* declarations) {
    names.clear();
    if (declarations != nullptr) declarations->clear();
    Element* complexType = element->complexTypeDef;
    if (complexType == nullptr) return;
    collectAttributes(complexType, names, declarations);
    if (Element* content = complexType->findElement("simpleContent", schemaNamespace))
        if (Element* extension = content->findElement("extension", schemaNamespace))
            collectAttributes(extension, names, declarations);
}

// The parallel arrays give the declaration of the first attribute with that name. The raw "type"
// text is returned, prefix included, for example "xs:integer".
STRING Validator::getAttributeType(Element* element, const STRING& attributeName) {
    ArrayOfStrings names;
    XmlArray declarations;
    getValidAttributes(element, names, &declarations);
    for (std::uint32_t i = 0; i < names.getCount(); ++i)
        if (names[i] == attributeName) return declarations[i]->getAttribute("type");
    return STRING();
}

// index selects one of the element's own attributes. Its type text is looked up as a simpleType
// name exactly as written.
void Validator::getValidValues(Element* element, int index, ArrayOfStrings& values) {
    values.clear();
    const STRING type = getAttributeType(element, element->getAttributeName(index));
    if (type.isEmpty()) return;
    if (const Element* simpleType = findSimpleType(schema, type)) getEnumerationValues(simpleType, values);
}

// Built-in type names are matched exactly. Any other name is looked up as a simpleType and checked
// against its enumeration. A name that is neither passes. lastError is written only on failure and
// keeps its old text after a success. Example: "007" passes as integer; "-3" fails as
// nonNegativeInteger.
bool Validator::checkValue(const STRING& value, const STRING& typeName) {
    const char* failure = nullptr;
    if (typeName == "integer") {
        if (!isSignedDigits(value, "+-")) failure = "Invalid integer";
    } else if (typeName == "boolean") {
        if (!(value == "0" || value == "1" || value == "true" || value == "false")) failure = "Invalid boolean";
    } else if (typeName == "nonNegativeInteger") {
        if (!isSignedDigits(value, "+")) failure = "Invalid nonNegativeInteger";
    } else if (typeName == "string") {
        return true;
    } else if (const Element* simpleType = findSimpleType(schema, typeName)) {
        ArrayOfStrings allowed;
        getEnumerationValues(simpleType, allowed);
        if (allowed.findLast(value) < 0) failure = "restricted value";
    }
    if (failure == nullptr) return true;
    lastError = failure;
    return false;
}

// xmlns and the instance schema-location attributes are always accepted. Example: with instance
// prefix "xsi", "xsi:schemaLocation" passes. Any other attribute must have a declared type, and
// its value must pass checkValue.
bool Validator::checkAttribute(Element* element, const STRING& name, const STRING& value) {
    if (name == "xmlns") return true;
    STRING instancePrefix = element->getNamespacePrefix(schemaInstanceNamespace);
    if (!instancePrefix.isEmpty()) instancePrefix += ':';
    if (name == instancePrefix + "schemaLocation" || name == instancePrefix + "noNamespaceSchemaLocation") return true;
    const STRING type = getAttributeType(element, name);
    return !type.isEmpty() && checkValue(value, type);
}

Element* Validator::findTypeDefinition(const char* kind, const STRING& name) const {
    return findNamedChild(schema, kind, name);
}

// Comments, and any child when there is no parent, are always allowed. A child with a different
// prefix is handed to the validator of the nearest ancestor with that prefix. It is accepted
// outright when there is no such ancestor, or when that ancestor is a parentless root without a
// validator.
bool Validator::isValidChild(Element* parent, Element* child) {
    if (dynamic_cast<const Comment*>(child) != nullptr || parent == nullptr) return true;
    const STRING childPrefix = child->getPrefix();
    const STRING parentPrefix = parent->getPrefix();
    if (!(childPrefix == parentPrefix)) {
        Element* ancestor = parent->findAncestorByPrefix(childPrefix);
        if (ancestor == nullptr || (ancestor->validator == nullptr && ancestor->parent == nullptr)) return true;
        Validator* other = ancestor->findValidator(ancestor->getPrefix());
        return other == nullptr || other->isValidChild(ancestor, child);
    }
    Element* complexType = parent->complexTypeDef;
    // Without a complexType, only children with an empty tag are accepted.
    if (complexType == nullptr) return child->getTag().isEmpty();
    const bool mixed = CI_STRING(complexType->getAttribute("mixed")) == "true";
    // Text and CDATA are accepted only when the type has mixed="true", compared through CI_STRING.
    if (dynamic_cast<const PCData*>(child) != nullptr || dynamic_cast<const CData*>(child) != nullptr) return mixed;
    Element* particle = findParticle(complexType);
    if (particle == nullptr) return false;
    ArrayOfStrings names;
    XmlArray declarations;
    collectElements(particle, names, &declarations);
    // Example: parent "x:root" and declaration "item" accept only a child tagged "x:item".
    const STRING expectedPrefix = parentPrefix.isEmpty() ? STRING() : parentPrefix + ":";
    bool accepted = false;
    for (Element* declaration : declarations) {
        const STRING type = declaration->getAttribute("type");
        if (!(child->getTag() == expectedPrefix + declaration->getAttribute("name")) || type.isEmpty()) continue;
        // Accepting a child also types it. Its validator and type definitions are set so that
        // checks on its own children work later. The loop keeps going, so a later matching
        // declaration overwrites an earlier one. A type found in neither list still accepts the
        // child but sets only typeName.
        child->typeName = localNameOf(type);
        if (Element* complexDefinition = findTypeDefinition("complexType", child->typeName)) {
            child->validator = this;
            child->complexTypeDef = complexDefinition;
            child->simpleTypeDef = nullptr;
        } else if (Element* simpleDefinition = findTypeDefinition("simpleType", child->typeName)) {
            child->validator = this;
            child->simpleTypeDef = simpleDefinition;
            child->complexTypeDef = nullptr;
        }
        accepted = true;
    }
    return accepted;
}

bool Validator::attachTo(Element* root) {
    if (schema == nullptr) return false;
    XmlArray declarations;
    schema->getChildElements(declarations, "element", schemaNamespace);
    for (Element* declaration : declarations) {
        // Names are compared with root's local name, so a root "x:doc" matches a declaration named
        // "doc". The first declaration with that name decides the result, even when its type is
        // missing.
        if (!(declaration->getAttribute("name") == root->getLocalName())) continue;
        const STRING type = localNameOf(declaration->getAttribute("type"));
        Element* complexType = findTypeDefinition("complexType", type);
        if (complexType == nullptr) return false;
        root->validator = this;
        root->complexTypeDef = complexType;
        root->simpleTypeDef = nullptr;
        root->typeName = type;
        return true;
    }
    return false;
}

}  // namespace vok::xml
