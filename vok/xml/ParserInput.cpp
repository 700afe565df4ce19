// The parser's reading pieces: characters, names, texts and entity decoding.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "vok/STRING_marks.h"
#include "vok/charset.h"
#include "vok/xml/Parser.h"
#include "vok/xml/parserChars.h"
#include "vok/xml/xmlCharacters.h"

namespace vok::xml {

namespace {

// The characters for which stops is true.
constexpr TextReader::StopSet stopTable(bool (*stops)(unsigned char)) {
    TextReader::StopSet table{};
    for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = stops(static_cast<unsigned char>(c));
    return table;
}

constexpr TextReader::StopSet endsName = stopTable([](unsigned char c) {
    return (c >= 9 && c <= 13) || c == ' ' || c == '?' || c == '=' || c == '&' || c == '<' || c == '>' || c == '"' ||
           c == '\'' || c == '/';
});
constexpr TextReader::StopSet endsText = stopTable([](unsigned char c) { return c == '<'; });

// A control character next() drops.
constexpr auto isDropped = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < ' ' && !isParserSpace(u);
};

}  // namespace

bool equalIgnoringAsciiCase(const char* a, const char* b) noexcept {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    return *a == *b;
}

// The next byte, -1 at the end. The control characters XML cannot carry (all below the blank
// but tab, line feed, carriage return and the parser's other white space) are dropped, NUL
// included: a tree never holds what its writer could not write back.
int Parser::next() {
    for (;;) {
        const int c = getNextChar();
        if (c == 0 && isEnd()) return -1;
        ++consumed;
        if (c >= ' ' || isParserSpace(c)) return c;
    }
}

void Parser::giveBack(int c) {
    putBackChar(c);
    --consumed;
}

int Parser::skipTo(const char* set) {
    for (int c = next(); c >= 0; c = next())
        if (std::strchr(set, c) != nullptr) return c;
    return 0;
}

// Appends the characters before stop to text; false when the input ended first.
bool Parser::readUntil(char stop, std::string& text) {
    StopSet stops{};
    stops[static_cast<unsigned char>(stop)] = true;
    appendWithout(text, stops);
    return next() == static_cast<unsigned char>(stop);
}

// Appends what next() would give up to the first character that stops (left unread).
void Parser::appendWithout(std::string& text, const StopSet& stops) {
    const std::size_t from = text.size();
    appendUntil(text, stops);
    consumed += text.size() - from;
    const auto dropped = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), isDropped);
    text.erase(std::remove_if(dropped, text.end(), isDropped), text.end());
}

// Skips white space and gives the first other character back; false at the end.
bool Parser::skipWhiteSpace() {
    int c = next();
    while (isParserSpace(c)) c = next();
    if (c < 0) return false;
    giveBack(c);
    return true;
}

STRING Parser::markedText(const std::string& bytes) const {
    const int n = static_cast<int>(bytes.size());
    STRING text;
    if (n > 0)
        text.assignBytes(bytes.data(), n, markOfBytes(bytes.data(), n, utf8Document ? CHARSET_UTF8 : CHARSET_ANSI));
    return text;
}

// The string for the bytes from a table of strings read before: equal bytes (with the same
// mark) share the string in their slot, so that reading them again costs no allocation.
STRING Parser::shared(std::vector<STRING>& table, const std::string& bytes) {
    constexpr std::size_t slots = 4096;
    const int n = static_cast<int>(bytes.size());
    if (n == 0) return STRING();
    if (table.empty()) table.resize(slots);
    const int mark = markOfBytes(bytes.data(), n, utf8Document ? CHARSET_UTF8 : CHARSET_ANSI);
    // FNV-1a over the bytes and the mark.
    std::uint32_t hash = 2166136261u ^ static_cast<std::uint32_t>(mark);
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    STRING& slot = table[hash % slots];
    const bool same =
        slot.getCharset() == mark && slot.length() == n && std::memcmp(slot.c_str(), bytes.data(), bytes.size()) == 0;
    if (!same) slot = markedText(bytes);
    return slot;
}

// A name read after lead (the "/" of an end tag, the "?" of an instruction), shared whole with
// the equal names read before.
STRING Parser::readNameAfter(const char* lead) {
    scratch = lead;
    if (skipWhiteSpace()) appendWithout(scratch, endsName);
    return shared(names, scratch);
}

STRING Parser::readName() { return readNameAfter(""); }

STRING Parser::readText() {
    scratch.clear();
    appendWithout(scratch, endsText);
    return decodedText(scratch);
}

STRING Parser::readTagName() {
    if (skipTo("<") == 0 || !skipWhiteSpace()) return STRING();
    const int c = next();
    if (c == '!') return "!";
    if (c == '/' || c == '?') return readNameAfter(c == '/' ? "/" : "?");
    giveBack(c);
    return readName();
}

namespace {

// The character a decimal reference above 255 names ("&#8364;"), or 0 when the entity is
// none such. Those at or below 255 keep the byte rule of decodeEntity.
std::uint32_t wideReference(const std::string& entity) {
    if (entity.size() < 4 || entity[1] != '#') return 0;
    std::uint32_t code = 0;
    std::size_t i = 2;
    for (; i < entity.size() && entity[i] >= '0' && entity[i] <= '9'; ++i)
        code = std::min<std::uint32_t>(code * 10 + static_cast<std::uint32_t>(entity[i] - '0'), 0x110000);
    const bool character = i + 1 == entity.size() && code > 0xFF && code < 0x110000 && (code < 0xD800 || code > 0xDFFF);
    return character ? code : 0;
}

// True for a decimal reference ("&#65534;", "&#1;") that names no character XML allows: a
// number above 255 is not taken modulo 256 as the smaller ones are.
bool isIllegalReference(const std::string& entity) {
    if (entity.size() < 4 || entity[1] != '#') return false;
    std::uint32_t code = 0;
    std::size_t i = 2;
    for (; i < entity.size() && entity[i] >= '0' && entity[i] <= '9'; ++i)
        code = std::min<std::uint32_t>(code * 10 + static_cast<std::uint32_t>(entity[i] - '0'), 0x110000);
    return i > 2 && i + 1 == entity.size() && !isXmlChar(code);
}

// Windows-1252 text in its UTF-8 form.
std::string ansiAsUtf8(const std::string& ansi) {
    std::string out;
    for (const char c : ansi) appendUTF8(out, ansiToUnicode(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// The decoded text: entities and references replaced, in the document's encoding; an 8-bit
// text that a reference gives a character Windows-1252 lacks becomes UTF-8 as a whole.
STRING Parser::decodedText(const std::string& raw) {
    if (raw.find('&') == std::string::npos) return markedText(raw);
    bool wide = utf8Document;
    std::string out;
    out.reserve(raw.size());
    const auto appendByte = [&](char c) {
        if (wide && static_cast<unsigned char>(c) >= 0x80 && !utf8Document)
            appendUTF8(out, ansiToUnicode(static_cast<unsigned char>(c)));
        else
            out += c;
    };
    std::size_t i = 0;
    while (i < raw.size()) {
        if (raw[i] != '&') {
            // The bytes up to the next entity, at once where they stay as they are.
            const std::size_t run = std::min(raw.find('&', i), raw.size());
            if (wide && !utf8Document)
                std::for_each(raw.begin() + static_cast<std::ptrdiff_t>(i),
                              raw.begin() + static_cast<std::ptrdiff_t>(run), appendByte);
            else
                out.append(raw, i, run - i);
            i = run;
            continue;
        }
        std::size_t end = i + 1;
        while (end < raw.size() && raw[end] != ';' && !isParserSpace(static_cast<unsigned char>(raw[end]))) ++end;
        if (end < raw.size() && raw[end] == ';') {
            const std::string entity = raw.substr(i, end + 1 - i);
            i = end + 1;
            if (isIllegalReference(entity)) {
                reportError("Invalid character reference " + markedText(entity));
                continue;
            }
            const std::uint32_t code = wideReference(entity);
            const unsigned char ansi = code != 0 ? unicodeToAnsi(code) : 0;
            if (code != 0 && (ansi == 0 || wide)) {
                if (!wide) {
                    out = ansiAsUtf8(out);
                    wide = true;
                }
                appendUTF8(out, code);
                continue;
            }
            const char c = code != 0 ? static_cast<char>(ansi) : decodeEntity(markedText(entity));
            // Nothing, or a control character no XML text may hold ("&#-250;"): dropped.
            if (!isXmlChar(static_cast<unsigned char>(c))) continue;
            if (wide)
                appendUTF8(out, ansiToUnicode(static_cast<unsigned char>(c)));
            else
                out += c;
            continue;
        }
        // No ';' before white space or the end: the text stays as written.
        const std::size_t stop = end < raw.size() ? end + 1 : end;
        const std::string literal = raw.substr(i, stop - i);
        reportError("Invalid entity " + markedText(literal));
        for (const char c : literal) appendByte(c);
        i = stop;
    }
    const int n = static_cast<int>(out.size());
    STRING text;
    if (n > 0) text.assignBytes(out.data(), n, markOfBytes(out.data(), n, wide ? CHARSET_UTF8 : CHARSET_ANSI));
    return text;
}

char Parser::decodeEntity(const STRING& entity) {
    if (const std::uint32_t code = wideReference(entity.c_str())) return static_cast<char>(unicodeToAnsi(code));
    if (isIllegalReference(entity.c_str())) return 0;
    if (entity[1] == '#') {
        // Decimal, taken modulo 256 like any unsigned 8-bit number.
        int i = 2;
        const bool negative = entity[i] == '-';
        if (entity[i] == '-' || entity[i] == '+') ++i;
        unsigned value = 0;
        for (; entity[i] >= '0' && entity[i] <= '9'; ++i)
            value = (value * 10 + static_cast<unsigned>(entity[i] - '0')) & 0xFF;
        if (negative) value = (256 - value) & 0xFF;
        return static_cast<char>(value);
    }
    // The writer puts a double quote in an attribute value as &quot;: reading it back must
    // give the quote again. Hexadecimal references and other names decode to nothing.
    static constexpr struct {
        const char* text;
        char c;
    } table[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&nbsp;", '\xA0'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& row : table)
        if (std::strcmp(entity.c_str(), row.text) == 0) return row.c;
    return 0;
}

}  // namespace vok::xml
