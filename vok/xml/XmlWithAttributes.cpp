// Attribute storage: insertion order, names matched without regard to case.
#include "vok/xml/XmlWithAttributes.h"

#include <algorithm>

#include "vok/collation_keys.h"
#include "vok/exceptions.h"
#include "vok/xml/Validator.h"

namespace vok::xml {

namespace {

// The sign is checked before the cast, so -1 is refused rather than turned into a huge unsigned
// index.
bool inRange(int index, const FieldSet& attributes) {
    return index >= 0 && static_cast<std::uint32_t>(index) < attributes.getCount();
}

// Up to this many attributes a lookup walks them; beyond, it goes through the index.
constexpr std::uint32_t indexedFrom = 16;

}  // namespace

XmlWithAttributes::XmlWithAttributes() noexcept : attributes(32) {}

// With no validator, every attribute passes.
bool XmlWithAttributes::checkAttribute(const STRING& name, const STRING& value) {
    Validator* v = validatorForChecks();
    return v == nullptr || v->checkAttribute(this, name, value);
}

void XmlWithAttributes::getValidAttributes(ArrayOfStrings& names) {
    if (Validator* v = validatorForChecks()) v->getValidAttributes(this, names, nullptr);
}

void XmlWithAttributes::getValidValues(int index, ArrayOfStrings& values) {
    Validator* v = validatorForChecks();
    // The validator is asked only for an index that exists; otherwise values is left as it was.
    if (v != nullptr && inRange(index, attributes)) v->getValidValues(this, index, values);
}

// A refused attribute leaves the element unchanged. A name that is already present keeps its
// position and gets the new value; a new name is appended.
Element* XmlWithAttributes::setAttribute(const STRING& name, const STRING& value) {
    if (!unchecked && !checkAttribute(name, value)) return this;
    DynamicVar copy(value);
    const int at = indexOf(name);
    if (at >= 0) {
        attributes[static_cast<std::uint32_t>(at)].value = std::move(copy);
        return this;
    }
    attributes.push(Named_Field(name)).value = std::move(copy);
    // The new attribute is entered only into an index that already exists; an empty index is built
    // whole by indexOf on a later lookup.
    if (!byName.empty()) indexAttribute(attributes.getCount() - 1);
    return this;
}

Element* XmlWithAttributes::setAttributeValue(int index, const STRING& value) {
    if (!inRange(index, attributes)) throw IndexError();
    attributes[static_cast<std::uint32_t>(index)].value.setString(value);
    return this;
}

void XmlWithAttributes::setAttributeName(int index, const STRING& name) {
    if (!inRange(index, attributes)) throw IndexError();
    attributes[static_cast<std::uint32_t>(index)].name = name;
    // A rename can change which slot a name hashes to, so the index is dropped and rebuilt on
    // demand.
    byName.clear();
}

// This is linear probing wrapped by masking. With 64 slots and a hash of 130, the probe starts at
// slot 2, then tries 3, 4 and so on. Because the table is kept at most half full, an empty slot
// always ends the search.
XmlWithAttributes::Slot& XmlWithAttributes::slotFor(std::uint32_t hash, const STRING* name) const {
    const std::size_t last = byName.size() - 1;  // the size is a power of two
    for (std::size_t at = hash & last;; at = (at + 1) & last) {
        Slot& slot = byName[at];
        if (slot.position == 0) return slot;
        if (name != nullptr && slot.hash == hash && attributes[slot.position - 1].name.compare(*name) == 0) return slot;
    }
}

void XmlWithAttributes::indexAttribute(std::uint32_t i) const {
    // Kept at most half full: twice the slots when it would be more.
    if ((i + 1) * 2 > byName.size()) {
        // Old slots are reinserted by their stored hash with a null name, so each one lands in the
        // first empty slot of its probe.
        std::vector<Slot> old;
        old.swap(byName);
        // The first growth gives 64 slots. Entering position 32 needs 66 > 64, so the table
        // doubles to 128.
        byName.assign(std::max<std::size_t>(64, old.size() * 2), Slot{0, 0});
        for (const Slot& slot : old)
            if (slot.position != 0) slotFor(slot.hash, nullptr) = slot;
    }
    const STRING& name = attributes[i].name;
    const std::uint32_t hash = foldedHash(name);
    Slot& slot = slotFor(hash, &name);
    if (slot.position == 0)  // else the first of that name stays the one found
        slot = Slot{hash, i + 1};
}

int XmlWithAttributes::indexOf(const STRING& name) const {
    // Below 16 attributes the index is neither built nor consulted.
    if (attributes.getCount() < indexedFrom) return attributes.findField(name);
    if (byName.empty())
        for (std::uint32_t i = 0; i < attributes.getCount(); ++i) indexAttribute(i);
    // An absent name ends on an empty slot, whose position of 0 yields -1.
    return static_cast<int>(slotFor(foldedHash(name), &name).position) - 1;
}

int XmlWithAttributes::findAttribute(const STRING& name) const {
    if (isCaseSensitive()) return indexOf(name);
    STRING lower = name;
    // For a case-blind element the name is lower-cased before the lookup.
    lower.toLower();
    return indexOf(lower);
}

void XmlWithAttributes::removeAttribute(const STRING& name) {
    const int index = findAttribute(name);
    if (index >= 0) removeAttribute(index);
}

void XmlWithAttributes::removeAttribute(int index) {
    if (inRange(index, attributes)) {
        attributes.removeElementAt(static_cast<std::uint32_t>(index));
        // Removing an attribute shifts every later position down by one, so the stored positions
        // go stale and the index is dropped.
        byName.clear();
    }
}

STRING XmlWithAttributes::getAttribute(const STRING& name) const {
    const int index = findAttribute(name);
    // A missing attribute and an empty value both come back as an empty string.
    return index < 0 ? STRING() : attributes[static_cast<std::uint32_t>(index)].value.toString();
}

STRING XmlWithAttributes::getAttributeValue(int index) const {
    // Unlike getAttributeName, which returns an empty string, this throws for a bad index.
    if (!inRange(index, attributes)) throw IndexError();
    return attributes[static_cast<std::uint32_t>(index)].value.toString();
}

STRING XmlWithAttributes::getAttributeName(int index) const {
    return inRange(index, attributes) ? STRING(attributes[static_cast<std::uint32_t>(index)].name) : STRING();
}

int XmlWithAttributes::getNumAttributes() const { return static_cast<int>(attributes.getCount()); }

}  // namespace vok::xml
