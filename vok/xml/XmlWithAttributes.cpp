// Attribute storage: insertion order, names matched without regard to case.
#include "vok/xml/XmlWithAttributes.h"

#include "vok/exceptions.h"
#include "vok/xml/Validator.h"

namespace vok::xml {

namespace {

bool inRange(int index, const FieldSet& attributes)
{
    return index >= 0 && static_cast<std::uint32_t>(index) < attributes.getCount();
}

}  // namespace

XmlWithAttributes::XmlWithAttributes() noexcept : attributes(32) {}

bool XmlWithAttributes::checkAttribute(const STRING& name, const STRING& value)
{
    Validator* v = validatorForChecks();
    return v == nullptr || v->checkAttribute(this, name, value);
}

void XmlWithAttributes::getValidAttributes(ArrayOfStrings& names)
{
    if (Validator* v = validatorForChecks())
        v->getValidAttributes(this, names, nullptr);
}

void XmlWithAttributes::getValidValues(int index, ArrayOfStrings& values)
{
    Validator* v = validatorForChecks();
    if (v != nullptr && inRange(index, attributes))
        v->getValidValues(this, index, values);
}

Element* XmlWithAttributes::setAttribute(const STRING& name, const STRING& value)
{
    if (unchecked || checkAttribute(name, value))
        attributes.setField(name.c_str(), DynamicVar(value));
    return this;
}

Element* XmlWithAttributes::setAttributeValue(int index, const STRING& value)
{
    if (!inRange(index, attributes))
        throw IndexError();
    attributes[static_cast<std::uint32_t>(index)].value.setString(value);
    return this;
}

void XmlWithAttributes::setAttributeName(int index, const STRING& name)
{
    if (!inRange(index, attributes))
        throw IndexError();
    attributes[static_cast<std::uint32_t>(index)].name = name;
}

int XmlWithAttributes::findAttribute(const STRING& name) const
{
    if (isCaseSensitive())
        return attributes.findField(name.c_str());
    STRING lower = name;
    lower.toLower();
    return attributes.findField(lower.c_str());
}

void XmlWithAttributes::removeAttribute(const STRING& name)
{
    const int index = findAttribute(name);
    if (index >= 0)
        removeAttribute(index);
}

void XmlWithAttributes::removeAttribute(int index)
{
    if (inRange(index, attributes))
        attributes.removeElementAt(static_cast<std::uint32_t>(index));
}

STRING XmlWithAttributes::getAttribute(const STRING& name) const
{
    const int index = findAttribute(name);
    return index < 0 ? STRING() : attributes[static_cast<std::uint32_t>(index)].value.toString();
}

STRING XmlWithAttributes::getAttributeValue(int index) const
{
    if (!inRange(index, attributes))
        throw IndexError();
    return attributes[static_cast<std::uint32_t>(index)].value.toString();
}

STRING XmlWithAttributes::getAttributeName(int index) const
{
    return inRange(index, attributes) ? STRING(attributes[static_cast<std::uint32_t>(index)].name)
                                      : STRING();
}

int XmlWithAttributes::getNumAttributes() const
{
    return static_cast<int>(attributes.getCount());
}

}  // namespace vok::xml
