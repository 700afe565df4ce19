#include "vok/xml/DocType.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "vok/xml/Document.h"
#include "vok/xml/encode.h"
#include "vok/xml/xmlCharacters.h"

namespace vok::xml {

namespace {

bool skipBlanks(std::string_view& rest) {
    const std::size_t n = std::min(rest.find_first_not_of(" \t\r\n"), rest.size());
    rest.remove_prefix(n);
    return n > 0;
}

// A quoted literal whose characters all pass allowed; false when there is none.
bool takeLiteral(std::string_view& rest, bool (*allowed)(char)) {
    if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) return false;
    const std::size_t end = rest.find(rest[0], 1);
    if (end == std::string_view::npos) return false;
    for (const char c : rest.substr(1, end - 1))
        if (!allowed(c)) return false;
    rest.remove_prefix(end + 1);
    return true;
}

bool anyCharacter(char) { return true; }

bool isPubidChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           (c != '\0' && std::strchr(" \r\n-'()+,./:=?;!*#@$_%", c) != nullptr);
}

// The forms the writer knows to be well-formed: a root name, optionally followed by a SYSTEM
// or PUBLIC identifier. An internal subset is not written.
bool isWritableDocType(const STRING& text) {
    std::string_view rest(text.c_str(), static_cast<std::size_t>(text.length()));
    skipBlanks(rest);
    const std::size_t nameEnd = std::min(rest.find_first_of(" \t\r\n"), rest.size());
    STRING name(rest.data(), static_cast<int>(nameEnd));
    name.setCharset(text.getCharset());
    if (!isWritableXmlName(name)) return false;
    rest.remove_prefix(nameEnd);
    if (skipBlanks(rest) && !rest.empty()) {
        const bool system = rest.substr(0, 6) == "SYSTEM";
        if (!system && rest.substr(0, 6) != "PUBLIC") return false;
        rest.remove_prefix(6);
        if (!skipBlanks(rest) || (!system && !(takeLiteral(rest, isPubidChar) && skipBlanks(rest)))) return false;
        if (!takeLiteral(rest, anyCharacter)) return false;
        skipBlanks(rest);
    }
    return rest.empty();
}

}  // namespace

STRING DocType::generate(int mode) const {
    if (text.isEmpty()) return STRING();
    // XML has the declaration once, before the root element, and only in its own grammar.
    if (mode == MODE_XML &&
        ((parent != nullptr && dynamic_cast<const Document*>(parent) == nullptr) || !isWritableDocType(text)))
        throw UnwritableXml("document type \"" + text + "\"");
    const STRING body = mode == MODE_XML ? rawXmlText(text) : text;
    STRING result = "<!DOCTYPE";
    if (!std::isspace(static_cast<unsigned char>(body[0]))) result += " ";
    result += body;
    result += ">";
    return result;
}

Element* DocType::createNew() const { return new DocType(text); }

}  // namespace vok::xml
