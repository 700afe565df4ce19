// An element with attributes: an ordered list of name/value pairs whose names match
// without regard to case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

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

    FieldSet attributes;
    // First position of each name (folded), made once an element has many attributes so
    // that a lookup does not walk them all; dropped when a removal or rename moves names.
    mutable std::unique_ptr<std::unordered_map<std::string, std::uint32_t>> byName;
};

}  // namespace vok::xml
