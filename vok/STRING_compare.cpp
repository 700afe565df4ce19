// Three-way comparison of STRING and CI_STRING through the collation weights.
#include "vok/STRING.h"
#include "vok/charset.h"

namespace vok {

namespace {

using TextCompare = int (*)(const char*, const char*) noexcept;

int compareStrings(const STRING& own, const STRING& other, TextCompare compareBytes) {
  if (own.isEmpty() || other.isEmpty()) return (own.isEmpty() ? 0 : 1) - (other.isEmpty() ? 0 : 1);
  // UTF-8 against 8-bit text: the 8-bit side is compared in its UTF-8 form.
  const bool ownUtf8 = own.getCharset() == CHARSET_UTF8;
  const bool otherUtf8 = other.getCharset() == CHARSET_UTF8;
  if (ownUtf8 && !otherUtf8) return compareBytes(own.c_str(), encodeUTF8(other).c_str());
  if (otherUtf8 && !ownUtf8) return compareBytes(encodeUTF8(own).c_str(), other.c_str());
  return compareBytes(own.c_str(), other.c_str());
}

}  // namespace

int STRING::compareText(const char* text) const noexcept { return vok::compareText(c_str(), text); }

int STRING::compare(const STRING& other) const { return compareStrings(*this, other, vok::compareText); }

int CI_STRING::compareText(const char* text) const noexcept {
  return vok::compareTextIgnoreCase(c_str(), text);
}

int CI_STRING::compare(const STRING& other) const {
  return compareStrings(*this, other, vok::compareTextIgnoreCase);
}

}  // namespace vok
