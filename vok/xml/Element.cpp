// The base behaviour of every element: defaults of the virtual operations, namespace and
// ancestor lookups, copying and the style cache.
#include "vok/xml/Element.h"

#include "vok/css/Styles.h"
#include "vok/css/parse.h"
#include "vok/xml/XmlContainer.h"

namespace vok::xml {

// Example: "xs:element" gives prefix "xs" and local name "element"; "element" gives an empty
// prefix and itself.
STRING prefixOf(const STRING& qualifiedName) {
    const int colon = qualifiedName.searchChar(':');
    return colon < 0 ? STRING() : qualifiedName.leftString(colon);
}

STRING localNameOf(const STRING& qualifiedName) {
    const int colon = qualifiedName.searchChar(':');
    return colon < 0 ? qualifiedName : qualifiedName.subString(colon + 1, qualifiedName.length());
}

Element::Element() noexcept = default;

Element::~Element() {
    // The element detaches itself so that its parent never keeps a pointer to a deleted child.
    if (parent != nullptr) parent->forgetChild(this);
}

void Element::setTag(const STRING&) {}
void Element::setValue(const STRING&) {}
bool Element::isTextNode() const { return false; }

// The unique_ptr frees the new element if copyTo throws partway.
Element* Element::clone() const {
    std::unique_ptr<Element> copy(createNew());
    copyTo(copy.get());
    return copy.release();
}

void Element::copyTo(Element* target) const {
    for (int i = 0; i < getNumObjects(); ++i) {
        std::unique_ptr<Element> child(getElement(i)->clone());
        // A child is released only when the target returns it as added; otherwise the unique_ptr
        // deletes the refused copy.
        if (target->addObject(child.get(), true) == child.get()) child.release();
    }
    for (int i = 0; i < getNumAttributes(); ++i) target->setAttribute(getAttributeName(i), getAttributeValue(i));
    target->validator = validator;
    target->complexTypeDef = complexTypeDef;
    target->typeName = typeName;
    // Without a source cache the target's cache is dropped, so it is rebuilt from the target's own
    // style attribute when next asked for.
    if (!styles) {
        target->styles.reset();
        return;
    }
    *target->getStyles() = *styles;
}

bool Element::checkAttribute(const STRING&, const STRING&) { return false; }
void Element::getValidAttributes(ArrayOfStrings&) {}
void Element::getValidValues(int, ArrayOfStrings&) {}
Element* Element::setAttribute(const STRING&, const STRING&) { return this; }
Element* Element::setAttributeValue(int, const STRING&) { return this; }
void Element::setAttributeName(int, const STRING&) {}
void Element::removeAttribute(const STRING&) {}
void Element::removeAttribute(int) {}
STRING Element::getAttributes(int) const { return STRING(); }
STRING Element::getAttribute(const STRING&) const { return STRING(); }
STRING Element::getAttributeValue(int) const { return STRING(); }
STRING Element::getAttributeName(int) const { return STRING(); }
int Element::getNumAttributes() const { return 0; }
bool Element::isCaseSensitive() const { return true; }
bool Element::keepsRawText() const { return false; }
void Element::getValidChildTags(ArrayOfStrings& tags) { tags.clear(); }
bool Element::isValidChild(Element*) { return false; }
Element* Element::addObject(Element*, bool) { return nullptr; }
Element* Element::replaceObject(Element*, Element*, bool) { return nullptr; }
Element* Element::removeObject(Element*) { return nullptr; }
Element* Element::removeObject(int) { return nullptr; }
Element* Element::getElement(int) const { return nullptr; }
Element* Element::findElement(const STRING&, const STRING&) const { return nullptr; }
int Element::getNumObjects() const { return 0; }

// The element itself is checked first, then each ancestor; an empty value counts as absent.
STRING Element::getInheritedAttribute(const STRING& name) const {
    for (const Element* e = this; e != nullptr; e = e->parent) {
        STRING value = e->getAttribute(name);
        if (!value.isEmpty()) return value;
    }
    return STRING();
}

// Example: prefix "xs" looks up "xmlns:xs", and no prefix looks up "xmlns", each inherited from
// the nearest element that declares it.
STRING Element::getNamespaceUri() const {
    const STRING prefix = getPrefix();
    return getInheritedAttribute(prefix.isEmpty() ? STRING("xmlns") : "xmlns:" + prefix);
}

// The first declaration whose value equals uri wins, searching the element before its ancestors; a
// default declaration gives an empty prefix.
STRING Element::getNamespacePrefix(const STRING& uri) const {
    for (const Element* e = this; e != nullptr; e = e->parent) {
        for (int i = 0; i < e->getNumAttributes(); ++i) {
            if (!(e->getAttributeValue(i) == uri)) continue;
            const STRING name = e->getAttributeName(i);
            if (name == "xmlns") return STRING();
            if (prefixOf(name) == "xmlns") return localNameOf(name);
        }
    }
    return STRING();
}

void Element::getChildElements(XmlArray& result, const STRING& localName, const STRING& uri) const {
    // The result is cleared first, so a reused array holds only this call's matches.
    result.clear();
    for (int i = 0; i < getNumObjects(); ++i) {
        Element* child = getElement(i);
        const STRING prefix = child->getNamespacePrefix(uri);
        // Example: with uri bound to "xs" the expected tag is "xs:TABLE"; with no binding it is
        // plain "TABLE".
        const STRING expected = prefix.isEmpty() ? localName : prefix + ":" + localName;
        if (child->getTag() == expected) result.push(child);
    }
}

Element* Element::findAncestorByPrefix(const STRING& prefix) const {
    // The search starts at the parent, so the element itself never matches.
    for (Element* e = parent; e != nullptr; e = e->parent)
        if (e->getPrefix() == prefix) return e;
    return nullptr;
}

Validator* Element::findValidator(const STRING& prefix) const {
    for (const Element* e = this; e != nullptr; e = e->parent)
        if (e->validator != nullptr && e->getPrefix() == prefix) return e->validator;
    return nullptr;
}

Validator* Element::validatorForChecks() const {
    // An element with no validator of its own and no parent has none; any other element takes the
    // nearest validator, from itself upward, whose element has its prefix.
    if (validator == nullptr && parent == nullptr) return nullptr;
    return findValidator(getPrefix());
}

css::Styles* Element::getStyles() {
    if (!styles) {
        // The style attribute is parsed once, on the first request; later requests return the same
        // cache.
        styles = std::make_unique<css::Styles>();
        const STRING text = getStyleAttribute();
        if (!text.isEmpty()) css::parseStyle(*styles, text, false);
    }
    return styles.get();
}

}  // namespace vok::xml
