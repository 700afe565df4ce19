// The element model: every XML and HTML node built in memory is a vok::xml::Element. The
// operations are virtual so that each class of the tree fills in only what it needs; the
// defaults here are those of an element without attributes or children.
#pragma once

#include <memory>

#include "vok/Array.h"
#include "vok/ArrayOfStrings.h"
#include "vok/STRING.h"

namespace vok::css {
class Styles;
}

namespace vok::xml {

class Element;
class XmlContainer;
class Validator;

// A list of element pointers (children of a container, results of a search). Not owning.
class XmlArray : public PODarray<Element*> {
public:
    using PODarray<Element*>::PODarray;
};

// Output modes of generate, getValue and getAttributes.
enum OutputMode : int {
    MODE_RAW = 0,
    MODE_XML = 1,
    MODE_HTML = 2,
    MODE_HTML_PAGE = 3,
};

// The part of a qualified name before the first ':' (empty without one), and the part after
// it (the whole name without one).
STRING prefixOf(const STRING& qualifiedName);
STRING localNameOf(const STRING& qualifiedName);

class Element {
public:
    Element() noexcept;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    // Leaves the parent first, so that no container keeps a pointer to a destroyed child.
    virtual ~Element();

    virtual STRING getTag() const = 0;
    virtual void setTag(const STRING& tag);
    virtual STRING getValue(int mode) const = 0;
    virtual void setValue(const STRING& value);
    virtual bool isInline() const = 0;
    virtual bool isBlock() const = 0;
    virtual bool isSimpleTag() const = 0;
    virtual bool isTextNode() const;
    virtual STRING generate(int mode) const;
    virtual Element* createNew() const = 0;
    // A new tree of the same class and content, owned by the caller and without parent.
    virtual Element* clone() const;
    virtual void copyTo(Element* target) const;
    virtual bool checkAttribute(const STRING& name, const STRING& value);
    virtual void getValidAttributes(ArrayOfStrings& names);
    virtual void getValidValues(int index, ArrayOfStrings& values);
    virtual Element* setAttribute(const STRING& name, const STRING& value);
    virtual Element* setAttributeValue(int index, const STRING& value);
    virtual void setAttributeName(int index, const STRING& name);
    virtual void removeAttribute(const STRING& name);
    virtual void removeAttribute(int index);
    virtual STRING getAttributes(int mode) const;
    virtual STRING getAttribute(const STRING& name) const;
    virtual STRING getAttributeValue(int index) const;
    virtual STRING getAttributeName(int index) const;
    virtual int getNumAttributes() const;
    virtual bool isCaseSensitive() const;
    virtual bool keepsRawText() const;
    virtual void getValidChildTags(ArrayOfStrings& tags);
    virtual bool isValidChild(Element* child);
    // The element actually added (a message node when the child was refused); null when
    // nothing was added, as here: an element without children takes none.
    virtual Element* addObject(Element* child, bool unchecked = false);
    virtual Element* replaceObject(Element* oldChild, Element* newChild, bool move);
    virtual Element* removeObject(Element* child);
    virtual Element* removeObject(int index);
    virtual Element* getElement(int index) const;
    virtual Element* findElement(const STRING& localName, const STRING& nsUri) const;
    virtual int getNumObjects() const;

    STRING getPrefix() const { return prefixOf(getTag()); }
    STRING getLocalName() const { return localNameOf(getTag()); }
    STRING getInheritedAttribute(const STRING& name) const;
    STRING getNamespaceUri() const;
    STRING getNamespacePrefix(const STRING& uri) const;
    void getChildElements(XmlArray& result, const STRING& localName, const STRING& uri) const;
    Element* findAncestorByPrefix(const STRING& prefix) const;
    Validator* findValidator(const STRING& prefix) const;
    STRING getStyleAttribute() const { return getAttribute("style"); }
    // The style cache: made and filled from the "style" attribute on first use, then kept.
    css::Styles* getStyles();
    const css::Styles* getStylesIfMade() const { return styles.get(); }

    // The container holding this element; null for a root or a detached element.
    XmlContainer* parent = nullptr;
    // Set by the validator (not owned).
    Validator* validator = nullptr;
    Element* complexTypeDef = nullptr;
    Element* simpleTypeDef = nullptr;
    STRING typeName;
    // True while a child is character data (containers only).
    bool holdsPCData = false;
    // True when added without a validity check; setAttribute then checks nothing either.
    bool unchecked = false;

protected:
    // The validator the validation operations use: only for an element in a tree or with a
    // validator of its own.
    Validator* validatorForChecks() const;

private:
    std::unique_ptr<css::Styles> styles;
};

}  // namespace vok::xml
