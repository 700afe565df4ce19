// vok::STRING methods that edit, cut, search and test through the buffer primitives.
#include <cstring>

#include "vok/STRING.h"
#include "vok/STRING_BUFFER_internal.h"
#include "vok/charset.h"

namespace vok {

namespace {

// Case mapping of UTF-8 text character by character: 7-bit bytes through the
// table, characters Windows-1252 knows through the table as their 1252 byte.
// Every case pair there has UTF-8 forms of equal length, so this works in place;
// the byte-wise mapping would break multi-byte sequences.
void mapUtf8Case(STRING_BUFFER* buffer, const CharTable& table) noexcept {
  char* p = buffer->text();
  const char* end = p + strBufTextLength(buffer);
  while (p < end) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) {
      *p++ = static_cast<char>(table[byte]);
      continue;
    }
    const char* next = p;
    const UTF8SequenceDecoder sequence = decodeUTF8Sequence(next, end);
    const unsigned char ansi = sequence.isValid() ? unicodeToAnsi(sequence.code()) : 0;
    if (ansi != 0 && table[ansi] != ansi) {
      char bytes[4];
      const int n = unpackUTF8Char(encodeUTF8Char(ansiToUnicode(table[ansi])), bytes);
      if (n == next - p) std::memcpy(p, bytes, static_cast<size_t>(n));
    }
    p += next - p;  // past the sequence
  }
}

}  // namespace

void STRING::insertText(int position, const char* text) {
  mutate([&](STRING_BUFFER* b) { return strBufInsertText(b, position, text); });
  detectCharset();
}

void STRING::insertChar(int position, char c, int n) {
  mutate([&](STRING_BUFFER* b) { return strBufInsertChar(b, position, c, n); });
  detectCharset();
}

void STRING::replaceRange(int position, int n, const char* text) {
  mutate([&](STRING_BUFFER* b) { return strBufReplaceRange(b, position, n, text); });
  detectCharset();
}

void STRING::deleteRange(int position, int n) {
  mutate([&](STRING_BUFFER* b) { return strBufDeleteRange(b, position, n); });
}

void STRING::cutLeft(int n) {
  if (n <= 0) return;
  if (n >= length()) {
    clear();
    return;
  }
  mutate([&](STRING_BUFFER* b) {
    if (!b) return b;  // the copy failed: the string is empty already
    std::memmove(b->text(), b->text() + n, b->length - static_cast<uint32_t>(n));
    strBufSetLength(b, static_cast<int>(b->length) - n);
    return b;
  });
}

void STRING::trim() {
  mutate(strBufTrim);
}

void STRING::stripLeadingChar(char c) {
  mutate([&](STRING_BUFFER* b) { return strBufStripLeadingChar(b, c); });
}

void STRING::stripTrailingChar(char c) {
  mutate([&](STRING_BUFFER* b) { return strBufStripTrailingChar(b, c); });
}

void STRING::toUpper() {
  if (getCharset() == CHARSET_UTF8 && unshare())
    mapUtf8Case(buffer_, upperCaseTable);
  else
    mutate(strBufToUpper);
}

void STRING::toLower() {
  if (getCharset() == CHARSET_UTF8 && unshare())
    mapUtf8Case(buffer_, lowerCaseTable);
  else
    mutate(strBufToLower);
}

void STRING::replaceChar(char c1, char c2) {
  mutate([&](STRING_BUFFER* b) { return strBufReplaceChar(b, c1, c2); });
  detectCharset();
}

void STRING::convertNewlines(int style) {
  if (getNewlineStyle() == style) return;
  mutate([&](STRING_BUFFER* b) { return strBufConvertNewlines(b, style); });
}

void STRING::padOrCut(int width, bool padRight) {
  mutate([&](STRING_BUFFER* b) { return strBufPadOrCut(b, width, padRight); });
}

void STRING::reserveFixed(int n) {
  mutate([&](STRING_BUFFER* b) { return strBufReserveFixed(b, n); });
}

STRING STRING::leftString(int n) const {
  STRING result;
  result.take(strBufLeft(buffer_, n));
  return result;
}

STRING STRING::rightString(int n) const {
  STRING result;
  result.take(strBufRight(buffer_, n));
  return result;
}

STRING STRING::subString(int position, int n) const {
  STRING result;
  result.take(strBufSubString(buffer_, position, n));
  return result;
}

int STRING::searchText(const char* pattern, int start, bool wholeWord, bool caseSensitive,
                       bool forward) const noexcept {
  return strBufSearchText(buffer_, pattern, start, wholeWord, caseSensitive, forward);
}

int STRING::searchChar(char c, int start) const noexcept { return strBufSearchChar(buffer_, c, start); }

int STRING::searchCharBackward(char c) const noexcept { return strBufSearchCharBackward(buffer_, c); }

bool STRING::beginsWith(const char* pattern) const noexcept { return strBufBeginsWith(buffer_, pattern); }

bool STRING::endsWith(const char* pattern) const noexcept { return strBufEndsWith(buffer_, pattern); }

bool STRING::beginsWithIgnoreCase(const char* pattern) const noexcept {
  return strBufBeginsWithIgnoreCase(buffer_, pattern);
}

bool STRING::endsWithIgnoreCase(const char* pattern) const noexcept {
  return strBufEndsWithIgnoreCase(buffer_, pattern);
}

bool STRING::matchWildcard(const char* pattern) const noexcept {
  return strBufMatchWildcard(buffer_, pattern);
}

int STRING::getNewlineStyle() const noexcept { return strBufGetNewlineStyle(buffer_); }

int STRING::countLines() const noexcept { return strBufCountLines(buffer_); }

}  // namespace vok
