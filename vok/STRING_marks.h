#pragma once
// Character-set detection shared by the STRING methods.

#include "vok/STRING_BUFFER.h"

namespace vok {

// The mark the buffer's text has once detected: 0 becomes 1 or 3 by its bytes,
// other marks stay (the string methods keep mark 1 true to the text). An absent
// buffer counts as 7-bit.
int detectedCharset(const STRING_BUFFER* buffer) noexcept;
bool isSevenBit(const char* text, int n) noexcept;

}  // namespace vok
