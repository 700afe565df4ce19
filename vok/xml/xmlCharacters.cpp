#include "vok/xml/xmlCharacters.h"

namespace vok::xml {

namespace {

// NameStartChar and NameChar of XML 1.0 (fifth edition) as far as ISO-8859-1 reaches, without
// the colon, which separates a prefix from the local name.
bool isNameStart(std::uint32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

bool isNameChar(std::uint32_t c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7;
}

}  // namespace

bool isWritableXmlName(const STRING& name) {
    bool partStarts = true;
    int colons = 0;
    bool valid = true;
    forEachCharacter(name, [&](std::uint32_t c) {
        if (c == ':') {
            valid = valid && !partStarts && ++colons == 1;
            partStarts = true;
            return;
        }
        valid = valid && (partStarts ? isNameStart(c) : isNameChar(c));
        partStarts = false;
    });
    return valid && !partStarts;
}

UnwritableXml::UnwritableXml(const STRING& details) noexcept : LibraryException("Cannot Be Written As XML") {
    appendDetails(details);
}

void requireWritableName(const STRING& name, const char* what) {
    if (!isWritableXmlName(name)) throw UnwritableXml(STRING(what) + " \"" + name + "\"");
}

}  // namespace vok::xml
