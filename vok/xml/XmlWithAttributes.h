// An element with attributes: an ordered list of name/value pairs whose names match
// without regard to case.
#pragma once

#include <cstdint>
#include <vector>

#include "vok/UnorderedMap.h"
#include "vok/xml/Element.h"

namespace vok::xml {

class XmlWithAttributes : public Element {
public:
    XmlWithAttributes() noexcept;

    bool checkAttribute(const STRING& name, const STRING& value) override;
    void getValidAttributes(ArrayOfStrings& names) override;
    void getValidValues(int index, ArrayOfStrings& values) override;
    Element* setAttribute(const STRING& name, const STRING& value) override;
    Element* setAttributeValue(int index, const STRING& value) override;
    void setAttributeName(int index, const STRING& name) override;
    void removeAttribute(const STRING& name) override;
    void removeAttribute(int index) override;
    STRING getAttributes(int mode) const override;
    STRING getAttribute(const STRING& name) const override;
    STRING getAttributeValue(int index) const override;
    STRING getAttributeName(int index) const override;
    int getNumAttributes() const override;

private:
    // Index of the attribute of that name (lower-cased first for a case-blind element).
    int findAttribute(const STRING& name) const;
    // Index of the first attribute whose name equals name ignoring case; -1 when none.
    int indexOf(const STRING& name) const;

    // Enters the attribute at position i into the index (kept when one of its name is in).
    void indexAttribute(std::uint32_t i) const;

    FieldSet attributes;
    // An open-addressing index of the attributes by name, made once an element has many of
    // them so that a lookup does not walk them all; dropped when a removal or rename moves
    // names. Each slot holds a position + 1 (0: empty) and the hash of that name.
    struct Slot {
        std::uint32_t hash;
        std::uint32_t position;
    };
    mutable std::vector<Slot> byName;
    // The slot where a probe for that hash ends: the first empty one, or the first that holds
    // an attribute named `name` ignoring case (none is looked for when name is null).
    Slot& slotFor(std::uint32_t hash, const STRING* name) const;
};

}  // namespace vok::xml
