#pragma once
// Character-set detection shared by the STRING methods.

#include <cstdint>
#include <cstring>

#include "vok/STRING_BUFFER.h"

namespace vok {

// The mark the buffer's text has once detected: 0 becomes 1 or 3 by its bytes,
// other marks stay (the string methods keep mark 1 true to the text). An absent
// buffer counts as 7-bit.
int detectedCharset(const STRING_BUFFER* buffer) noexcept;

// True when every byte of the n bytes at text is below 0x80. Inline, and with
// overlapping loads instead of a byte loop, because appending short pieces to a
// 7-bit text runs this on every piece.
inline bool isSevenBit(const char* text, int n) noexcept {
  uint64_t seen = 0;
  if (n >= 8) {
    uint64_t word;
    for (int i = 0; i < n - 8; i += 8) {
      std::memcpy(&word, text + i, 8);
      seen |= word;
    }
    std::memcpy(&word, text + n - 8, 8);
    seen |= word;
  } else if (n >= 4) {
    uint32_t first, last;
    std::memcpy(&first, text, 4);
    std::memcpy(&last, text + n - 4, 4);
    seen = first | last;
  } else if (n > 0) {
    // One to three bytes: the first, the middle and the last cover them all.
    seen = static_cast<unsigned char>(text[0]) | static_cast<unsigned char>(text[n / 2]) |
           static_cast<unsigned char>(text[n - 1]);
  }
  return (seen & 0x8080808080808080u) == 0;
}

}  // namespace vok
