// An element with attributes and children. The container owns its children.
#pragma once

#include "vok/xml/XmlWithAttributes.h"

namespace vok::xml {

class XmlContainer : public XmlWithAttributes {
public:
    XmlContainer() noexcept = default;
    // Deletes the children, last first.
    ~XmlContainer() override;

    STRING getValue(int mode) const override;
    void getValidChildTags(ArrayOfStrings& tags) override;
    bool isValidChild(Element* child) override;
    Element* addObject(Element* child, bool unchecked = false) override;
    Element* replaceObject(Element* oldChild, Element* newChild, bool move) override;
    Element* removeObject(Element* child) override;
    Element* removeObject(int index) override;
    Element* getElement(int index) const override;
    Element* findElement(const STRING& localName, const STRING& nsUri) const override;
    int getNumObjects() const override;

    // Position of the child; -1 when it is not a child of this container.
    int indexOf(const Element* child) const;
    // True when element is this container or one of its ancestors.
    bool isSelfOrAncestor(const Element* element) const;

private:
    friend class Element;
    // Drops the pointer of a child that is being destroyed.
    void forgetChild(const Element* child) noexcept;
    void recomputeHoldsPCData() noexcept;
    // Adds the message node that stands in for a refused child.
    Element* addRefusal(const char* reason, const Element* child, bool unchecked);
    Element* adopt(Element* child, bool unchecked);

    XmlArray children;
};

}  // namespace vok::xml
