// vok::uSTRING: assignment from 8-bit and UTF-8 text and conversion back.
#include "vok/uSTRING.h"

#include <cstdint>

#include "vok/STRING_BUFFER_internal.h"
#include "vok/charset.h"

namespace vok {

namespace {

// UTF-16 surrogate ranges: a high unit (D800–DBFF) followed by a low unit (DC00–DFFF) together
// stand for one character above FFFF.
constexpr bool isHighSurrogate(uint32_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(uint32_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// The character at text[i] (joining a surrogate pair) and how many units it takes.
uint32_t characterAt(const uint16_t* text, int i, int length, int& units) noexcept {
    const uint32_t c = text[i];
    // Only a complete pair is joined; a high unit at the end of the text, or one not followed by a
    // low unit, is returned alone with units set to 1.
    if (isHighSurrogate(c) && i + 1 < length && isLowSurrogate(text[i + 1])) {
        units = 2;
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    }
    units = 1;
    return c;
}

}  // namespace

// Earlier content is dropped, and count already includes the terminator, so length() is n as soon
// as this returns.
uint16_t* uSTRING::prepare(uint32_t n) {
    clear();
    setCapacity(n + 1, true);
    count = n + 1;
    elements[n] = 0;
    return elements;
}

void uSTRING::assignWide(const uint16_t* text) {
    uint32_t n = 0;
    while (text && text[n] != 0) ++n;
    uint16_t* out = prepare(n);
    for (uint32_t i = 0; i < n; ++i) out[i] = text[i];
}

void uSTRING::assignSTRING(const STRING& text) {
    // UTF-8 text goes through the decoder; every other charset maps one byte to one character.
    if (text.getCharset() == CHARSET_UTF8) {
        assignUTF8(text);
        return;
    }
    const int n = strBufTextLength(text.getBuffer());
    uint16_t* out = prepare(static_cast<uint32_t>(n));
    // The cast to unsigned char stops bytes from 0x80 upward from turning negative before the
    // table lookup.
    for (int i = 0; i < n; ++i) out[i] = ansiToUnicode(static_cast<unsigned char>(text.c_str()[i]));
}

void uSTRING::assignUTF8(const STRING& text) {
    const char* pos = text.c_str();
    const char* end = pos + strBufTextLength(text.getBuffer());
    // Never more 16-bit units than bytes; the count is set to what was written.
    uint16_t* out = prepare(static_cast<uint32_t>(end - pos));
    uint32_t n = 0;
    forEachUTF8Character(pos, end, [&](uint32_t code) {
        const uint32_t c = code == invalidUTF8 ? '?' : code;
        if (c >= 0x10000) {
            // Example: U+1F600 less 0x10000 is 0xF600, so the high unit is D800 + 0x3D = D83D and
            // the low unit is DC00 + 0x200 = DE00.
            out[n++] = static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
            out[n++] = static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[n++] = static_cast<uint16_t>(c);
        }
    });
    out[n] = 0;
    // The count is set from what was written, because multibyte sequences give fewer units than
    // bytes.
    count = n + 1;
}

STRING uSTRING::toUTF8() const {
    const int n = length();
    int64_t size = 0;
    // A first pass adds up the UTF-8 length of each character, so the buffer is reserved once at
    // its exact size; the sum is 64-bit so it can be checked against INT32_MAX before it is
    // narrowed.
    for (int i = 0, units = 0; i < n; i += units) size += utf8Length(characterAt(elements, i, n, units));
    STRING_BUFFER* buffer = size > INT32_MAX ? nullptr : strBufReserveFixed(nullptr, static_cast<int>(size));
    if (buffer) {
        char* out = buffer->text();
        for (int i = 0, units = 0; i < n; i += units) out = writeUTF8(characterAt(elements, i, n, units), out);
        strBufSetLength(buffer, static_cast<int>(size));
        buffer->charset = CHARSET_UTF8;
    }
    STRING result;
    result.attachBuffer(buffer);
    return result;
}

STRING uSTRING::toSTRING() const {
    const int n = length();
    for (int i = 0; i < n; ++i) {
        // A single character without a Windows-1252 byte sends the whole string to UTF-8; the text
        // is never converted in part.
        if (unicodeToAnsi(elements[i]) == 0) return toUTF8();
    }
    STRING_BUFFER* buffer = strBufReserveFixed(nullptr, n);
    if (buffer) {
        for (int i = 0; i < n; ++i) buffer->text()[i] = static_cast<char>(unicodeToAnsi(elements[i]));
        strBufSetLength(buffer, n);
        buffer->charset = CHARSET_ANSI;
    }
    STRING result;
    result.attachBuffer(buffer);
    return result;
}

const uint16_t* uSTRING::c_str() const noexcept {
    static constexpr uint16_t kEmpty = 0;
    // An empty array still yields a terminated text, so callers always get a pointer they can
    // read.
    return count == 0 ? &kEmpty : elements;
}

const uSTRING& uSTRING::empty() noexcept {
    static const uSTRING kEmpty;
    return kEmpty;
}

}  // namespace vok
