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
  const auto load = [text](int at, auto word) {
    std::memcpy(&word, text + at, sizeof word);
    return static_cast<uint64_t>(word);
  };
  uint64_t seen = 0;
  if (n >= 8) {
    for (int i = 0; i < n - 8; i += 8) seen |= load(i, uint64_t{});
    seen |= load(n - 8, uint64_t{});
  } else if (n >= 4) {
    seen = load(0, uint32_t{}) | load(n - 4, uint32_t{});
  } else if (n >= 2) {
    seen = load(0, uint16_t{}) | load(n - 2, uint16_t{});
  } else if (n == 1) {
    seen = load(0, uint8_t{});
  }
  return (seen & 0x8080808080808080u) == 0;
}

}  // namespace vok
