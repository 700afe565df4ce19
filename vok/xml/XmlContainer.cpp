// Child management: adding with its refusal rule, removing, replacing and finding children.
#include "vok/xml/XmlContainer.h"

#include <memory>

#include "vok/xml/Validator.h"
#include "vok/xml/XmlText.h"

namespace vok::xml {

namespace {

bool isPCData(const Element* element) { return dynamic_cast<const PCData*>(element) != nullptr; }

}  // namespace

// Children are deleted from last to first. Each child is unlinked before it is deleted.
XmlContainer::~XmlContainer() {
    // Each child leaves the array before it is deleted, so it has nothing to detach from.
    while (!children.isEmpty()) {
        const std::uint32_t last = children.getCount() - 1;
        Element* child = children[last];
        children.removeElementAt(last);
        child->parent = nullptr;
        delete child;
    }
}

// Only the names are collected, because the declarations pointer is null. The list is empty when
// there is no validator or no complexTypeDef.
void XmlContainer::getValidChildTags(ArrayOfStrings& tags) {
    tags.clear();
    Validator* v = validatorForChecks();
    if (v == nullptr || complexTypeDef == nullptr) return;
    if (Element* particle = v->findParticle(complexTypeDef)) v->collectElements(particle, tags, nullptr);
}

// With no validator, every child is accepted.
bool XmlContainer::isValidChild(Element* child) {
    Validator* v = validatorForChecks();
    return v == nullptr || v->isValidChild(this, child);
}

// The result is child on success. On refusal it is a new PCData message that has been added
// instead, so callers must compare the result with child. A cycle is refused even on an unchecked
// add. Schema validity is checked only on a checked add.
Element* XmlContainer::addObject(Element* child, bool uncheckedAdd) {
    if (child == nullptr) return nullptr;
    if (child->parent != nullptr) return addRefusal("Object stored elsewhere: ", child, uncheckedAdd);
    // A container holding itself or an ancestor would make the tree a cycle.
    if (isSelfOrAncestor(child) || (!uncheckedAdd && !isValidChild(child)))
        return addRefusal("Invalid object found: ", child, uncheckedAdd);
    return adopt(child, uncheckedAdd);
}

// The message reads, for example, "Invalid object found: b within a" followed by a newline. It
// goes through adopt directly, so the message itself cannot be refused. This container owns it
// after release.
Element* XmlContainer::addRefusal(const char* reason, const Element* child, bool uncheckedAdd) {
    auto message = std::make_unique<PCData>(reason + child->getTag() + " within " + getTag() + "\n");
    adopt(message.get(), uncheckedAdd);
    return message.release();
}

// The unchecked flag is recorded on the child, and holdsPCData only ever turns on here.
Element* XmlContainer::adopt(Element* child, bool uncheckedAdd) {
    children.push(child);
    child->parent = this;
    child->unchecked = uncheckedAdd;
    if (isPCData(child)) holdsPCData = true;
    return child;
}

// An out-of-range index gives null. The caller owns the removed child afterwards. holdsPCData is
// recounted only when a PCData leaves.
Element* XmlContainer::removeObject(int index) {
    Element* child = getElement(index);
    if (child == nullptr) return nullptr;
    child->parent = nullptr;
    children.removeElementAt(static_cast<std::uint32_t>(index));
    if (isPCData(child)) recomputeHoldsPCData();
    return child;
}

// indexOf checks the parent first, so an element held by another container gives null.
Element* XmlContainer::removeObject(Element* child) {
    const int index = indexOf(child);
    return index < 0 ? nullptr : removeObject(index);
}

// On success the old child is returned unlinked, and the caller owns it. When move is set, its
// children pass across in order as unchecked adds. A moved element that the new child refuses is
// deleted by the unique_ptr. Attributes are then copied, and the old child keeps its own.
Element* XmlContainer::replaceObject(Element* oldChild, Element* newChild, bool move) {
    const int index = indexOf(oldChild);
    // An element owned elsewhere, or this container or an ancestor, cannot take the place:
    // it would end up with two owners or the tree would become a cycle.
    if (index < 0 || newChild == nullptr || newChild->parent != nullptr || isSelfOrAncestor(newChild)) return nullptr;
    oldChild->parent = nullptr;
    children[static_cast<std::uint32_t>(index)] = newChild;
    newChild->parent = this;
    if (move) {
        const int n = oldChild->getNumAttributes();
        while (oldChild->getNumObjects() > 0) {
            std::unique_ptr<Element> moved(oldChild->removeObject(0));
            if (newChild->addObject(moved.get(), true) == moved.get()) moved.release();
        }
        for (int i = 0; i < n; ++i)
            newChild->setAttribute(oldChild->getAttributeName(i), oldChild->getAttributeValue(i));
    }
    if (isPCData(newChild))
        holdsPCData = true;
    else if (isPCData(oldChild))
        recomputeHoldsPCData();
    return oldChild;
}

// A negative index, or one past the end, gives null instead of reaching into the array.
Element* XmlContainer::getElement(int index) const {
    if (index < 0 || static_cast<std::uint32_t>(index) >= children.getCount()) return nullptr;
    return children[static_cast<std::uint32_t>(index)];
}

// Only direct children are searched, and the first match wins. An empty nsUri accepts any
// namespace.
Element* XmlContainer::findElement(const STRING& localName, const STRING& nsUri) const {
    for (int i = 0; i < getNumObjects(); ++i) {
        Element* child = getElement(i);
        if (child->getLocalName() == localName && (nsUri.isEmpty() || child->getNamespaceUri() == nsUri)) return child;
    }
    return nullptr;
}

int XmlContainer::getNumObjects() const { return static_cast<int>(children.getCount()); }

// The parent check returns -1 at once for any element this container does not hold.
int XmlContainer::indexOf(const Element* child) const {
    if (child == nullptr || child->parent != this) return -1;
    for (int i = 0; i < getNumObjects(); ++i)
        if (getElement(i) == child) return i;
    return -1;
}

bool XmlContainer::isSelfOrAncestor(const Element* element) const {
    for (const Element* e = this; e != nullptr; e = e->parent)
        if (e == element) return true;
    return false;
}

// The child's parent link is left unchanged, the child is not deleted, and only the first
// occurrence is removed.
void XmlContainer::forgetChild(const Element* child) noexcept {
    for (std::uint32_t i = 0; i < children.getCount(); ++i) {
        if (children[i] == child) {
            children.removeElementAt(i);
            recomputeHoldsPCData();
            return;
        }
    }
}

// holdsPCData ends true only if at least one remaining child is a PCData.
void XmlContainer::recomputeHoldsPCData() noexcept {
    holdsPCData = false;
    for (Element* child : children)
        if (isPCData(child)) holdsPCData = true;
}

}  // namespace vok::xml
