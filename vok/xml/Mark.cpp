#include "vok/xml/Mark.h"

namespace vok::xml {

STRING Mark::getValue(int) const
{
    return STRING();
}

STRING Mark::generate(int mode) const
{
    STRING text = "<?" + getTag();
    const STRING attributes = getAttributes(mode);
    if (!attributes.isEmpty())
        text += " " + attributes;
    const STRING value = getValue(mode);
    if (!value.isEmpty())
        text += " " + value;
    text += " ?>";
    return text;
}

void Mark::getValidChildTags(ArrayOfStrings& tags)
{
    tags.clear();
}

bool Mark::isValidChild(Element*)
{
    return false;
}

Declaration::Declaration() : Special("xml")
{
    setAttribute("version", "1.0");
    setAttribute("encoding", "iso-8859-1");
}

Element* Declaration::createNew() const
{
    return new Declaration();
}

StyleSheet::StyleSheet() : Special("xml-stylesheet")
{
    setAttribute("type", "text/xsl");
    setAttribute("href", STRING());
}

Element* StyleSheet::createNew() const
{
    return new StyleSheet();
}

STRING ProcInstruction::getValue(int) const
{
    return value;
}

Element* ProcInstruction::createNew() const
{
    return new ProcInstruction(getTag(), value);
}

}  // namespace vok::xml
