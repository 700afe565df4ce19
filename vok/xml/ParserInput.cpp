// The parser's reading pieces: characters, names, texts and entity decoding.
#include <cstring>

#include "vok/STRING_marks.h"
#include "vok/charset.h"
#include "vok/xml/Parser.h"
#include "vok/xml/parserChars.h"

namespace vok::xml {

namespace {

bool endsName(int c)
{
    return (c >= 9 && c <= 13) || c == ' ' || std::strchr("?=&<>\"'/", c) != nullptr;
}

}  // namespace

bool equalIgnoringAsciiCase(const char* a, const char* b) noexcept
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (lower(*a) != lower(*b))
            return false;
    return *a == *b;
}

// The next byte, -1 at the end. A NUL byte is no XML character and is dropped.
int Parser::next()
{
    for (;;) {
        const int c = getNextChar();
        if (c != 0)
            return c;
        if (isEnd())
            return -1;
    }
}

int Parser::skipTo(const char* set)
{
    for (int c = next(); c >= 0; c = next())
        if (std::strchr(set, c) != nullptr)
            return c;
    return 0;
}

// Appends the characters before stop to text; false when the input ended first.
bool Parser::readUntil(char stop, std::string& text)
{
    for (int c = next(); c >= 0; c = next()) {
        if (c == stop)
            return true;
        text += static_cast<char>(c);
    }
    return false;
}

// Skips white space and gives the first other character back; false at the end.
bool Parser::skipWhiteSpace()
{
    int c = next();
    while (isParserSpace(c))
        c = next();
    if (c < 0)
        return false;
    putBackChar(c);
    return true;
}

STRING Parser::markedText(const std::string& bytes) const
{
    const int n = static_cast<int>(bytes.size());
    int charset = CHARSET_ASCII;
    if (!isSevenBit(bytes.data(), n))
        charset = utf8Document ? CHARSET_UTF8 : CHARSET_ANSI;
    STRING text;
    if (n > 0)
        text.assignBytes(bytes.data(), n, charset);
    return text;
}

// Equal names share one string.
STRING Parser::intern(const STRING& name)
{
    return names.findOrInsert(name);
}

// The characters before the first one that stops, which is given back.
std::string Parser::collectUntil(bool (*stops)(int))
{
    std::string bytes;
    int c = next();
    while (c >= 0 && !stops(c)) {
        bytes += static_cast<char>(c);
        c = next();
    }
    if (c >= 0)
        putBackChar(c);
    return bytes;
}

STRING Parser::readName()
{
    return intern(markedText(skipWhiteSpace() ? collectUntil(endsName) : std::string()));
}

STRING Parser::readText()
{
    return markedText(decodeEntities(collectUntil([](int c) { return c == '<'; })));
}

STRING Parser::readTagName()
{
    if (skipTo("<") == 0 || !skipWhiteSpace())
        return STRING();
    const int c = next();
    if (c == '!')
        return "!";
    if (c == '/' || c == '?')
        return STRING(c == '/' ? "/" : "?") + readName();
    putBackChar(c);
    return readName();
}

// A decoded character in the text's own encoding: in a UTF-8 document a byte from 0x80 on
// stands for its Windows-1252 character and is written as UTF-8.
void Parser::appendDecoded(std::string& out, char c) const
{
    const auto byte = static_cast<unsigned char>(c);
    if (!utf8Document || byte < 0x80) {
        out += c;
        return;
    }
    char sequence[4];
    const int n = unpackUTF8Char(encodeUTF8Char(ansiToUnicode(byte)), sequence);
    out.append(sequence, static_cast<std::size_t>(n));
}

std::string Parser::decodeEntities(const std::string& raw)
{
    std::string out;
    std::size_t i = 0;
    while (i < raw.size()) {
        if (raw[i] != '&') {
            out += raw[i++];
            continue;
        }
        std::size_t end = i + 1;
        while (end < raw.size() && raw[end] != ';' && !isParserSpace(static_cast<unsigned char>(raw[end])))
            ++end;
        if (end < raw.size() && raw[end] == ';') {
            const char c = decodeEntity(markedText(raw.substr(i, end + 1 - i)));
            if (c != 0)
                appendDecoded(out, c);
            i = end + 1;
            continue;
        }
        // No ';' before white space or the end: the text stays as written.
        const std::size_t stop = end < raw.size() ? end + 1 : end;
        const std::string literal = raw.substr(i, stop - i);
        reportError("Invalid entity " + markedText(literal));
        out += literal;
        i = stop;
    }
    return out;
}

char Parser::decodeEntity(const STRING& entity)
{
    if (entity[1] == '#') {
        // Decimal, taken modulo 256 like any unsigned 8-bit number.
        int i = 2;
        const bool negative = entity[i] == '-';
        if (entity[i] == '-' || entity[i] == '+')
            ++i;
        unsigned value = 0;
        for (; entity[i] >= '0' && entity[i] <= '9'; ++i)
            value = (value * 10 + static_cast<unsigned>(entity[i] - '0')) & 0xFF;
        if (negative)
            value = (256 - value) & 0xFF;
        return static_cast<char>(value);
    }
    // The writer puts a double quote in an attribute value as &quot;: reading it back must
    // give the quote again. Hexadecimal references and other names decode to nothing.
    static constexpr struct {
        const char* text;
        char c;
    } table[] = {{"&amp;", '&'}, {"&lt;", '<'},   {"&gt;", '>'},
                 {"&nbsp;", '\xA0'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& row : table)
        if (std::strcmp(entity.c_str(), row.text) == 0)
            return row.c;
    return 0;
}

}  // namespace vok::xml
