#pragma once
// Helpers shared by the STRING_BUFFER primitives and the STRING methods.

#include <cstdint>

#include "vok/STRING_BUFFER.h"

namespace vok {

// True when p points into the buffer's text area.
bool strBufContains(const STRING_BUFFER* buffer, const char* p) noexcept;
// Length of the text as a C string (a NUL inside the text ends it).
int strBufTextLength(const STRING_BUFFER* buffer) noexcept;
// Sets the length and writes the terminating NUL; n must be within the capacity.
inline void strBufSetLength(STRING_BUFFER* buffer, int n) noexcept {
    buffer->length = static_cast<uint32_t>(n);
    buffer->text()[n] = '\0';
}
// Makes room for n characters, growing in steps of 32; never shrinks.
STRING_BUFFER* strBufGrow(STRING_BUFFER* buffer, int64_t n) noexcept;

// C-locale character classes, independent of the process locale. Bytes of 0x80
// and above belong to neither class.
constexpr bool isCSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool isCPunct(char c) noexcept {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

}  // namespace vok
