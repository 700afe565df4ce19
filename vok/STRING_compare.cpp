// Three-way comparison of STRING and CI_STRING through the collation weights.
#include <cstddef>
#include <cstring>

#include "vok/STRING.h"
#include "vok/charset.h"
#include "vok/collation_compare.h"

namespace vok {

namespace {

int compareBuffers(const CharTable& weights, const STRING& a, const STRING& b) noexcept {
  return compareThrough(weights, a.c_str(), static_cast<std::size_t>(a.length()), b.c_str(),
                        static_cast<std::size_t>(b.length()));
}

// The rarer cases: an empty side, or UTF-8 against 8-bit text, where the 8-bit
// side is compared in its UTF-8 form.
[[gnu::noinline]] int compareMixed(const CharTable& weights, const STRING& own, const STRING& other) {
  if (own.isEmpty() || other.isEmpty()) return (own.isEmpty() ? 0 : 1) - (other.isEmpty() ? 0 : 1);
  return own.getCharset() == CHARSET_UTF8 ? compareBuffers(weights, own, encodeUTF8(other))
                                           : compareBuffers(weights, encodeUTF8(own), other);
}

inline int compareStrings(const CharTable& weights, const STRING& own, const STRING& other) {
  const STRING_BUFFER* a = own.getBuffer();
  const STRING_BUFFER* b = other.getBuffer();
  // Two texts of the same kind (both UTF-8 or both 8-bit): straight to the bytes.
  if (a && b && a->length != 0 && b->length != 0 && (a->charset == CHARSET_UTF8) == (b->charset == CHARSET_UTF8))
    return compareThrough(weights, a->text(), a->length, b->text(), b->length);
  return compareMixed(weights, own, other);
}

int compareWithText(const CharTable& weights, const STRING& own, const char* text) noexcept {
  text = text ? text : "";
  return compareThrough(weights, own.c_str(), static_cast<std::size_t>(own.length()), text, std::strlen(text));
}

}  // namespace

int STRING::compareText(const char* text) const noexcept { return compareWithText(collationTable, *this, text); }

int STRING::compare(const STRING& other) const { return compareStrings(collationTable, *this, other); }

int CI_STRING::compareText(const char* text) const noexcept {
  return compareWithText(collationTableIgnoreCase, *this, text);
}

int CI_STRING::compare(const STRING& other) const { return compareStrings(collationTableIgnoreCase, *this, other); }

}  // namespace vok
