// The entity tables and the encoders built on them.
#include "vok/xml/encode.h"

#include <string>

#include "vok/STRING_marks.h"
#include "vok/charset.h"
#include "vok/xml/xmlCharacters.h"

namespace vok::xml {

namespace {

struct EntityRow {
    char character;  // NUL ends the table
    const char* entity;
};

// XML predefines no "&nbsp;"; the numeric reference is understood by every reader. A carriage
// return goes as a reference too: a reader turns one written as it stands (and CR LF) into a
// line feed.
constexpr EntityRow xmlTable[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\xA0', "&#160;"}, {'\r', "&#13;"}, {'\0', nullptr},
};

constexpr EntityRow htmlTable[] = {
    {'\xE4', "&auml;"},   {'\xC4', "&Auml;"},   {'\xE0', "&agrave;"}, {'\xC0', "&Agrave;"}, {'\xE1', "&aacute;"},
    {'\xC1', "&Aacute;"}, {'\xE2', "&acirc;"},  {'\xC2', "&Acirc;"},  {'\xE8', "&egrave;"}, {'\xC8', "&Egrave;"},
    {'\xE9', "&eacute;"}, {'\xC9', "&Eacute;"}, {'\xEA', "&ecirc;"},  {'\xCA', "&Ecirc;"},  {'\xEC', "&igrave;"},
    {'\xCC', "&Igrave;"}, {'\xED', "&iacute;"}, {'\xCD', "&Iacute;"}, {'\xEE', "&icirc;"},  {'\xCE', "&Icirc;"},
    {'\xF6', "&ouml;"},   {'\xD6', "&Ouml;"},   {'\xF2', "&ograve;"}, {'\xD2', "&Ograve;"}, {'\xF3', "&oacute;"},
    {'\xD3', "&Oacute;"}, {'\xF4', "&ocirc;"},  {'\xD4', "&Ocirc;"},  {'\xDF', "&szlig;"},  {'\xFC', "&uuml;"},
    {'\xDC', "&Uuml;"},   {'\xF9', "&ugrave;"}, {'\xD9', "&Ugrave;"}, {'\xFA', "&uacute;"}, {'\xDA', "&Uacute;"},
    {'\xFB', "&ucirc;"},  {'\xDB', "&Ucirc;"},  {'\xFD', "&yacute;"}, {'\xDD', "&Yacute;"}, {'\xA7', "&sect;"},
    {'\xBF', "&iquest;"}, {'&', "&amp;"},       {'<', "&lt;"},        {'>', "&gt;"},        {'"', "&quot;"},
    {'\xA0', "&nbsp;"},   {'\xA9', "&copy;"},   {'\xFF', "&yuml;"},   {'\0', nullptr},
};

const char* lookup(const EntityRow* table, char c) {
    for (; table->character != '\0'; ++table)
        if (table->character == c) return table->entity;
    return nullptr;
}

const char* xmlEntity(char c) { return lookup(xmlTable, c); }
const char* htmlEntity(char c) { return lookup(htmlTable, c); }
const char* noEntity(char) { return nullptr; }
// In XML attribute values the double quote that delimits them is written as a reference, and
// so are tab and line feed, which a reader would turn into blanks.
const char* xmlAttributeEntity(char c) {
    switch (c) {
        case '"': return "&quot;";
        case '\t': return "&#9;";
        case '\n': return "&#10;";
        default: return xmlEntity(c);
    }
}

bool isXmlControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// Encodes every character of text through entityOf. UTF-8 text goes by whole characters:
// a character of the Latin-1 range that has an entity is replaced, every other one is kept
// as its bytes (an invalid sequence becomes '?'). Other text goes byte by byte.
STRING encodeWith(const STRING& text, const char* (*entityOf)(char), bool dropControls) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.length()));
    const bool utf8 = text.getCharset() == CHARSET_UTF8;
    const char* p = text.c_str();
    const char* const end = p + text.length();
    while (p < end) {
        const auto byte = static_cast<unsigned char>(*p);
        if (utf8 && byte >= 0x80) {
            const char* start = p;
            const UTF8SequenceDecoder sequence = decodeUTF8Sequence(p, end);
            const char* entity = nullptr;
            if (!sequence.isValid())
                out += '?';
            else if (sequence.code() >= 0xA0 && sequence.code() <= 0xFF &&
                     (entity = entityOf(static_cast<char>(sequence.code()))) != nullptr)
                out += entity;
            else
                out.append(start, static_cast<std::size_t>(p - start));
            continue;
        }
        ++p;
        if (dropControls && isXmlControl(byte)) continue;
        const char* entity = entityOf(static_cast<char>(byte));
        if (entity != nullptr)
            out += entity;
        else
            out += static_cast<char>(byte);
    }
    STRING result(out.c_str(), static_cast<int>(out.size()));
    const int mark = text.getCharset();
    if (!isSevenBit(out.data(), static_cast<int>(out.size())) && (mark == CHARSET_UTF8 || mark == CHARSET_OEM))
        result.setCharset(mark);
    return result;
}

STRING encodeOne(char c, const char* (*entityOf)(char)) {
    const char* entity = entityOf(c);
    return entity != nullptr ? STRING(entity) : STRING(&c, 1);
}

}  // namespace

STRING encodeXmlChar(char c) {
    if (isXmlControl(static_cast<unsigned char>(c))) return STRING();
    return encodeOne(c, xmlEntity);
}

STRING encodeHtmlChar(char c) { return encodeOne(c, htmlEntity); }

STRING encodeXml(const STRING& text) { return encodeWith(text, xmlEntity, true); }
STRING encodeHtml(const STRING& text) { return encodeWith(text, htmlEntity, false); }
STRING rawXmlText(const STRING& text) {
    const STRING stripped = encodeWith(text, noEntity, true);
    if (stripped.searchText("\r") < 0) return stripped;
    std::string out;
    for (int i = 0; i < stripped.length(); ++i)
        if (stripped[i] != '\r')
            out += stripped[i];
        else if (stripped[i + 1] != '\n')
            out += '\n';
    STRING result(out.c_str(), static_cast<int>(out.size()));
    result.setCharset(stripped.getCharset());
    return result;
}

STRING makeAttributeText(const STRING& name, const STRING& value, int mode) {
    STRING encoded;
    if (mode == 1) {
        requireWritableName(name, "attribute");
        encoded = encodeWith(value, xmlAttributeEntity, true);
    } else {
        encoded = mode == 2 ? encodeHtml(value) : value;
        encoded.replaceChar('"', '\'');
    }
    STRING result = name;
    result += "=\"";
    result += encoded;
    result += '"';
    return result;
}

}  // namespace vok::xml
