// Collation keys of the characters of a STRING of any mark.
#include "vok/collation_keys.h"

#include "vok/charset.h"

namespace vok {

CollationKeys::CollationKeys(const STRING& text, const CharTable& weights) noexcept
    : pos_(text.c_str()), end_(text.c_str() + text.length()), weights_(weights), charset_(text.getCharset()) {}

bool CollationKeys::next(uint32_t& key) noexcept {
  if (pos_ == end_ || *pos_ == '\0') return false;
  auto byte = static_cast<unsigned char>(*pos_);
  if (byte < 0x80 || charset_ != CHARSET_UTF8) {
    ++pos_;
    if (charset_ == CHARSET_OEM) byte = oemToAnsiChar(byte);
    key = weights_[byte];
    return true;
  }
  const char* after = pos_;
  const UTF8SequenceDecoder sequence = decodeUTF8Sequence(after, end_);
  if (!sequence.isValid()) {
    ++pos_;
    key = weights_[byte];
    return true;
  }
  pos_ = after;
  const unsigned char ansi = unicodeToAnsi(sequence.code());
  key = ansi != 0 ? weights_[ansi] : 256 + sequence.code();
  return true;
}

int compareByCharacters(const STRING& a, const STRING& b, const CharTable& weights) noexcept {
  CollationKeys left(a, weights);
  CollationKeys right(b, weights);
  for (;;) {
    uint32_t x = 0;
    uint32_t y = 0;
    const bool more = left.next(x);
    const bool otherMore = right.next(y);
    if (!more || !otherMore) return (more ? 1 : 0) - (otherMore ? 1 : 0);
    if (x != y) return x < y ? -1 : 1;
  }
}

std::string foldedKey(const STRING& text) {
  std::string key;
  key.reserve(static_cast<size_t>(text.length()));
  CollationKeys keys(text, collationTableIgnoreCase);
  for (uint32_t k = 0; keys.next(k);) {
    if (k < 256) {
      key += static_cast<char>(k);
    } else {
      // A NUL never occurs as a weight of a text character, so it introduces a code point.
      key += '\0';
      key += static_cast<char>(k >> 16);
      key += static_cast<char>(k >> 8);
      key += static_cast<char>(k);
    }
  }
  return key;
}

}  // namespace vok
