// vok::STRING methods that edit, cut, search and test through the buffer primitives.
#include <algorithm>
#include <climits>
#include <cstdint>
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

bool isUtf8(const STRING_BUFFER* buffer) noexcept { return buffer && buffer->charset == CHARSET_UTF8; }

bool isContinuation(char c) noexcept { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The position clipped to the text; inside a UTF-8 character it falls back to the
// character's start (a lead byte at most three bytes before it).
int cutAt(const STRING_BUFFER* buffer, int64_t position) noexcept {
    const int length = buffer ? static_cast<int>(buffer->length) : 0;
    const int at = static_cast<int>(std::clamp<int64_t>(position, 0, length));
    if (!isUtf8(buffer) || at == length || !isContinuation(buffer->text()[at])) return at;
    for (int start = at - 1; start >= 0 && start >= at - 3; --start) {
        const auto byte = static_cast<unsigned char>(buffer->text()[start]);
        if (byte >= 0xC0) return start;
        if (byte < 0x80) break;
    }
    return at;
}

// The range of n characters from position, clipped as the primitives clip it, with both
// ends moved to character starts: {start, end}.
std::pair<int, int> cutRange(const STRING_BUFFER* buffer, int position, int n) noexcept {
    const int start = cutAt(buffer, position);
    const int length = buffer ? static_cast<int>(buffer->length) : 0;
    const int clipped = std::clamp(position, 0, length);
    return {start, std::max(start, cutAt(buffer, int64_t{clipped} + std::max(n, 0)))};
}

// A C text (Windows-1252) in the form it takes inside a string of this buffer's mark.
STRING textFor(const STRING_BUFFER* buffer, const char* text) {
    return isUtf8(buffer) ? encodeUTF8(STRING(text)) : STRING(text);
}

STRING charText(char c) {
    STRING text;
    text.assignChar(c);
    return text;
}

}  // namespace

void STRING::insertText(int position, const char* text) {
    if (!text || !*text) return;
    const STRING piece = textFor(buffer_, text);
    position = cutAt(buffer_, position);
    mutate([&](STRING_BUFFER* b) { return strBufInsertText(b, position, piece.c_str()); });
    detectCharset();
}

void STRING::insertChar(int position, char c, int n) {
    if (isUtf8(buffer_) && static_cast<unsigned char>(c) >= 0x80) {
        STRING piece;
        piece.assignChar(c, n);
        insertText(position, piece.c_str());
        return;
    }
    position = cutAt(buffer_, position);
    mutate([&](STRING_BUFFER* b) { return strBufInsertChar(b, position, c, n); });
    detectCharset();
}

void STRING::replaceRange(int position, int n, const char* text) {
    const STRING piece = text ? textFor(buffer_, text) : STRING();
    const auto [start, end] = cutRange(buffer_, position, n);
    mutate([&, start = start, end = end](STRING_BUFFER* b) {
        return strBufReplaceRange(b, start, end - start, piece.c_str());
    });
    detectCharset();
}

void STRING::deleteRange(int position, int n) {
    const auto [start, end] = cutRange(buffer_, position, n);
    mutate([start = start, end = end](STRING_BUFFER* b) { return strBufDeleteRange(b, start, end - start); });
}

void STRING::cutLeft(int n) {
    if (n <= 0) return;
    if (n >= length()) {
        clear();
        return;
    }
    n = cutAt(buffer_, n);
    if (n == 0) return;
    mutate([&](STRING_BUFFER* b) {
        if (!b) return b;  // the copy failed: the string is empty already
        std::memmove(b->text(), b->text() + n, b->length - static_cast<uint32_t>(n));
        strBufSetLength(b, static_cast<int>(b->length) - n);
        return b;
    });
}

void STRING::trim() { mutate(strBufTrim); }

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
    if (isUtf8(buffer_) && length() > width) {
        // Cut between characters; the dots take the place of what is cut off.
        const int dots = std::clamp(width, 0, 3);
        const int keep = std::max(width, 0) - dots;
        if (padRight) {
            *this = leftString(keep) + STRING("...").leftString(dots);
        } else {
            int from = length() - keep;
            while (from < length() && isContinuation(buffer_->text()[from])) ++from;
            *this = STRING("...").leftString(dots) + subString(from, INT_MAX);
        }
        return;
    }
    mutate([&](STRING_BUFFER* b) { return strBufPadOrCut(b, width, padRight); });
}

void STRING::reserveFixed(int n) {
    mutate([&](STRING_BUFFER* b) { return strBufReserveFixed(b, n); });
}

STRING STRING::leftString(int n) const { return subString(0, n); }

STRING STRING::rightString(int n) const { return subString(length() - std::clamp(n, 0, length()), INT_MAX); }

STRING STRING::subString(int position, int n) const {
    STRING result;
    if (position > length()) return result;
    const auto [start, end] = cutRange(buffer_, position, n);
    result.take(strBufSubString(buffer_, start, end - start));
    if (result.buffer_) result.buffer_->charset = markOfPart(buffer_->charset);
    return result;
}

int STRING::searchText(const char* pattern, int start, bool wholeWord, bool caseSensitive, bool forward) const {
    if (!pattern) return -1;
    return strBufSearchText(buffer_, textFor(buffer_, pattern).c_str(), start, wholeWord, caseSensitive, forward);
}

int STRING::searchText(const STRING& pattern, int start, bool wholeWord, bool caseSensitive, bool forward) const {
    if (isUtf8(buffer_)) {
        const STRING encoded =
            encodeUTF8(pattern.getCharset() == CHARSET_OEM ? pattern.convertCharset(CHARSET_ANSI) : pattern);
        return strBufSearchText(buffer_, encoded.c_str(), start, wholeWord, caseSensitive, forward);
    }
    bool missing = false;
    const STRING decoded = pattern.getCharset() == CHARSET_UTF8 ? decodeUTF8(pattern, &missing) : pattern;
    // A character this text's set lacks cannot occur in it.
    return missing ? -1 : strBufSearchText(buffer_, decoded.c_str(), start, wholeWord, caseSensitive, forward);
}

int STRING::searchChar(char c, int start) const {
    if (isUtf8(buffer_) && static_cast<unsigned char>(c) >= 0x80) return searchText(charText(c).c_str(), start);
    return strBufSearchChar(buffer_, c, start);
}

int STRING::searchCharBackward(char c) const {
    if (isUtf8(buffer_) && static_cast<unsigned char>(c) >= 0x80)
        return searchText(charText(c).c_str(), length(), false, true, false);
    return strBufSearchCharBackward(buffer_, c);
}

bool STRING::beginsWith(const char* pattern) const {
    return strBufBeginsWith(buffer_, pattern ? textFor(buffer_, pattern).c_str() : nullptr);
}

bool STRING::endsWith(const char* pattern) const {
    return strBufEndsWith(buffer_, pattern ? textFor(buffer_, pattern).c_str() : nullptr);
}

namespace {

// UTF-8 text and a pattern for it, both upper-cased character by character (case
// pairs of Windows-1252 have UTF-8 forms of equal length).
std::pair<STRING, STRING> upperCased(const STRING& text, const char* pattern) {
    std::pair<STRING, STRING> result(text, encodeUTF8(STRING(pattern)));
    result.first.toUpper();
    result.second.toUpper();
    return result;
}

}  // namespace

bool STRING::beginsWithIgnoreCase(const char* pattern) const {
    if (!isUtf8(buffer_) || !pattern) return strBufBeginsWithIgnoreCase(buffer_, pattern);
    const auto [text, upperPattern] = upperCased(*this, pattern);
    return strBufBeginsWith(text.buffer_, upperPattern.c_str());
}

bool STRING::endsWithIgnoreCase(const char* pattern) const {
    if (!isUtf8(buffer_) || !pattern) return strBufEndsWithIgnoreCase(buffer_, pattern);
    const auto [text, upperPattern] = upperCased(*this, pattern);
    return strBufEndsWith(text.buffer_, upperPattern.c_str());
}

bool STRING::matchWildcard(const char* pattern) const noexcept { return strBufMatchWildcard(buffer_, pattern); }

int STRING::getNewlineStyle() const noexcept { return strBufGetNewlineStyle(buffer_); }

int STRING::countLines() const noexcept { return strBufCountLines(buffer_); }

}  // namespace vok
