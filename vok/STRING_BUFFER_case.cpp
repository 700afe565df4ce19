// In-place character mapping primitives of STRING_BUFFER.
#include "vok/STRING_BUFFER.h"
#include "vok/collation.h"

namespace vok {

namespace {

// Maps each byte through the table by its unsigned value. It stops at the first NUL rather than
// the stored length, and length and capacity never change.
STRING_BUFFER* mapBytes(STRING_BUFFER* buffer, const CharTable& table) noexcept {
    if (!buffer) return nullptr;
    for (char* p = buffer->text(); *p; ++p) *p = static_cast<char>(table[static_cast<unsigned char>(*p)]);
    return buffer;
}

}  // namespace

STRING_BUFFER* strBufToUpper(STRING_BUFFER* buffer) noexcept { return mapBytes(buffer, upperCaseTable); }

STRING_BUFFER* strBufToLower(STRING_BUFFER* buffer) noexcept { return mapBytes(buffer, lowerCaseTable); }

STRING_BUFFER* strBufReplaceChar(STRING_BUFFER* buffer, char c1, char c2) noexcept {
    // The loop stops at the first NUL, so a c1 of NUL could never be found.
    if (!buffer || c1 == '\0') return buffer;
    for (char* p = buffer->text(); *p; ++p) {
        if (*p == c1) *p = c2;
    }
    return buffer;
}

}  // namespace vok
