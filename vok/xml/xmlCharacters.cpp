#include "vok/xml/xmlCharacters.h"

namespace vok::xml {

namespace {

// NameStartChar and NameChar of XML 1.0 (fifth edition), as far as ISO-8859-1 reaches.
bool isNameStart(std::uint32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

bool isNameChar(std::uint32_t c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7;
}

}  // namespace

bool isWritableXmlName(const STRING& name) {
    bool first = true;
    bool valid = !name.isEmpty();
    forEachCharacter(name, [&](std::uint32_t c) {
        valid = valid && (first ? isNameStart(c) : isNameChar(c));
        first = false;
    });
    return valid;
}

UnwritableXml::UnwritableXml(const STRING& details) noexcept : LibraryException("Cannot Be Written As XML") {
    appendDetails(details);
}

void requireWritableName(const STRING& name, const char* what) {
    if (!isWritableXmlName(name)) throw UnwritableXml(STRING(what) + " \"" + name + "\"");
}

}  // namespace vok::xml
