// Newline styles: detecting, counting and converting line ends of a STRING_BUFFER.
#include <algorithm>
#include <cstring>

#include "vok/STRING_BUFFER.h"
#include "vok/STRING_BUFFER_internal.h"

namespace vok {

int strBufGetNewlineStyle(const STRING_BUFFER* buffer) noexcept {
    if (!buffer) return NEWLINE_CRLF;
    const char* p = std::strpbrk(buffer->text(), "\r\n");
    if (!p) return NEWLINE_CRLF;
    if (*p == '\n') return p[1] == '\r' ? NEWLINE_LFCR : NEWLINE_LF;
    return p[1] == '\n' ? NEWLINE_CRLF : NEWLINE_CR;
}

namespace {

// The character that marks a line end in a text of the given style.
constexpr char lineEndMarker(int style) noexcept {
    return (style == NEWLINE_CR || style == NEWLINE_CRLF) ? '\r' : '\n';
}

constexpr const char* newlineText(int style) noexcept {
    switch (style) {
        case NEWLINE_CR:
            return "\r";
        case NEWLINE_LF:
            return "\n";
        case NEWLINE_LFCR:
            return "\n\r";
        default:
            return "\r\n";
    }
}

// Writes the converted text of source to target; both may be the same place
// when the target newline is one character (the writer never overtakes the reader).
int convertInto(char* target, const char* source, int length, char marker, const char* newline) noexcept {
    int out = 0;
    for (int i = 0; i < length; ++i) {
        const char c = source[i];
        if (c == marker) {
            for (const char* n = newline; *n; ++n) target[out++] = *n;
        } else if (c != '\r' && c != '\n') {
            target[out++] = c;
        }
    }
    return out;
}

}  // namespace

int strBufCountLines(const STRING_BUFFER* buffer) noexcept {
    if (!buffer) return 0;
    // Every style but CR alone ends its lines with an LF somewhere.
    const char counted = strBufGetNewlineStyle(buffer) == NEWLINE_CR ? '\r' : '\n';
    return static_cast<int>(std::count(buffer->text(), buffer->text() + strBufTextLength(buffer), counted));
}

STRING_BUFFER* strBufConvertNewlines(STRING_BUFFER* buffer, int style) noexcept {
    if (style < NEWLINE_CR || style > NEWLINE_LFCR) style = NEWLINE_CRLF;
    const int own = strBufGetNewlineStyle(buffer);
    if (!buffer || own == style) return buffer;
    const char marker = lineEndMarker(own);
    const char* newline = newlineText(style);
    const int length = strBufTextLength(buffer);
    const char* text = buffer->text();
    if (!newline[1]) {
        strBufSetLength(buffer, convertInto(buffer->text(), text, length, marker, newline));
        return buffer;
    }
    // Two-character line ends may make the text longer: size the result first.
    int64_t newLength = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] == marker)
            newLength += 2;
        else if (text[i] != '\r' && text[i] != '\n')
            ++newLength;
    }
    STRING_BUFFER* result = strBufGrow(nullptr, newLength);
    if (result) {
        strBufSetLength(result, convertInto(result->text(), text, length, marker, newline));
        result->charset = buffer->charset;
    }
    strBufFree(buffer);
    return result;
}

}  // namespace vok
