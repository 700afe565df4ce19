// What XML 1.0 lets a document carry: its characters and its names, and the writer's refusal
// of a name it cannot write.
#pragma once

#include <cstdint>

#include "vok/STRING.h"
#include "vok/STRING_marks.h"
#include "vok/charset.h"
#include "vok/exceptions.h"

namespace vok::xml {

// A character XML allows anywhere (the Char production): tab, line feed, carriage return and
// everything from the blank up except the surrogates, U+FFFE and U+FFFF.
constexpr bool isXmlChar(std::uint32_t c) noexcept {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// A character the writer puts down as '?': one XML cannot carry (U+FFFE, a control
// character), and U+0080 to U+009F, control characters in ISO-8859-1 that no text of ours means.
constexpr bool writtenAsQuestionMark(std::uint32_t c) noexcept { return !isXmlChar(c) || (c >= 0x80 && c < 0xA0); }

// Calls each(code) for every character of a text as its mark says: UTF-8 text by sequences
// (an invalid byte as its Windows-1252 character), other text byte by byte through
// Windows-1252 (code page 850 text converted first).
template <class Each>
void forEachCharacter(const STRING& text, Each each) {
    const int charset = text.getCharset();
    const char* pos = text.c_str();
    const char* const end = pos + text.length();
    while (pos < end) {
        auto byte = static_cast<unsigned char>(*pos);
        if (charset == CHARSET_UTF8 && byte >= 0x80) {
            const char* after = pos;
            const UTF8SequenceDecoder sequence = decodeUTF8Sequence(after, end);
            if (sequence.isValid()) {
                each(sequence.code());
                pos = after;
                continue;
            }
        }
        ++pos;
        if (charset == CHARSET_OEM) byte = oemToAnsiChar(byte);
        each(static_cast<std::uint32_t>(ansiToUnicode(byte)));
    }
}

// True when the text is a name of XML with namespaces whose every character ISO-8859-1 holds,
// the encoding every document the library writes declares: a local name, or a prefix, one
// colon and a local name, each starting with a letter or '_'.
bool isWritableXmlName(const STRING& name);

// What the XML writer raises for a name or a construct it cannot write well-formed.
class UnwritableXml : public LibraryException {
public:
    explicit UnwritableXml(const STRING& details) noexcept;
};

// Raises UnwritableXml naming what and the name unless the name is writable.
void requireWritableName(const STRING& name, const char* what);

}  // namespace vok::xml
