#include "vok/xml/DocType.h"

#include <cctype>

namespace vok::xml {

STRING DocType::generate(int) const
{
    if (text.isEmpty())
        return STRING();
    STRING result = "<!DOCTYPE";
    if (!std::isspace(static_cast<unsigned char>(text[0])))
        result += " ";
    result += text;
    result += ">";
    return result;
}

Element* DocType::createNew() const
{
    return new DocType(text);
}

}  // namespace vok::xml
