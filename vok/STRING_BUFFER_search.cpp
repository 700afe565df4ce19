// Searching and testing primitives of STRING_BUFFER.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "vok/STRING_BUFFER.h"
#include "vok/STRING_BUFFER_internal.h"
#include "vok/collation.h"

namespace vok {

namespace {

// Folds only A–Z. Bytes from 0x80 up must match exactly, unlike in equalThroughUpper.
constexpr char foldAscii(char c) noexcept { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool equalAsciiIgnoreCase(const char* a, const char* b, int n) noexcept {
    for (int i = 0; i < n; ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    }
    return true;
}

// Bytes from 0x80 up are not boundaries, so they count as word characters.
bool isWordBoundary(char c) noexcept { return c == '\0' || isCSpace(c) || isCPunct(c); }

// Compares through upperCaseTable, which covers all 256 byte values.
bool equalThroughUpper(const char* a, const char* b, int n) noexcept {
    for (int i = 0; i < n; ++i) {
        if (upperCaseTable[static_cast<unsigned char>(a[i])] != upperCaseTable[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}

using ByteCompare = bool (*)(const char*, const char*, int) noexcept;

bool equalBytes(const char* a, const char* b, int n) noexcept { return std::memcmp(a, b, static_cast<size_t>(n)) == 0; }

// A null or empty pattern matches anything, even a null buffer. The stored length is compared, not
// the C-string length.
bool beginsWith(const STRING_BUFFER* buffer, const char* pattern, ByteCompare equal) noexcept {
    if (!pattern || !*pattern) return true;
    if (!buffer) return false;
    const int n = static_cast<int>(std::strlen(pattern));
    return n <= static_cast<int>(buffer->length) && equal(buffer->text(), pattern, n);
}

bool endsWith(const STRING_BUFFER* buffer, const char* pattern, ByteCompare equal) noexcept {
    if (!pattern || !*pattern) return true;
    if (!buffer) return false;
    const int n = static_cast<int>(std::strlen(pattern));
    const int length = static_cast<int>(buffer->length);
    return n <= length && equal(buffer->text() + length - n, pattern, n);
}

// Outcome of matching from one text and pattern position. Abort: a later '*'
// failed at every position, so no earlier '*' can succeed either; stopping there
// keeps patterns with many stars from taking exponential time.
enum class Wild { Match, NoMatch, Abort };

// Example: "abcbd" with "*b?": after the star, "b?" is tried at each 'b'. At "bcbd" it leaves "bd"
// against an empty pattern, which is NoMatch; at "bd" both run out together, which is Match.
Wild matchFrom(const char* text, const char* pattern) noexcept {
    for (;;) {
        if (!*text) {
            // Once the text is exhausted, only an empty remaining pattern or a single trailing '*'
            // matches.
            return (!*pattern || (pattern[0] == '*' && !pattern[1])) ? Wild::Match : Wild::NoMatch;
        }
        if (!*pattern) return Wild::NoMatch;
        if (*pattern == '*') {
            while (*pattern == '*' || *pattern == '?') ++pattern;
            // Stars at the end match whatever text remains.
            if (!*pattern) return Wild::Match;
            for (; *text; ++text) {
                // Only positions holding the next literal byte can start a match, so recursion is
                // tried there alone.
                if (*text != *pattern) continue;
                const Wild result = matchFrom(text, pattern);
                if (result != Wild::NoMatch) return result;
            }
            return Wild::Abort;
        }
        if (*pattern != '?' && *pattern != *text) return Wild::NoMatch;
        ++text;
        ++pattern;
    }
}

}  // namespace

int strBufSearchText(const STRING_BUFFER* buffer, const char* pattern, int start, bool wholeWord, bool caseSensitive,
                     bool forward) noexcept {
    if (!buffer || !pattern) return -1;
    const int length = strBufTextLength(buffer);
    const int n = static_cast<int>(std::strlen(pattern));
    // Negative when the pattern is longer than the text, so the loop never runs.
    const int last = length - n;
    const int step = forward ? 1 : -1;
    const char* text = buffer->text();
    const ByteCompare equal = caseSensitive ? equalBytes : equalAsciiIgnoreCase;
    // Counted in 64 bits: a start of INT_MIN or INT_MAX must not overflow.
    const int64_t first = forward ? std::max<int64_t>(start, 0) : std::min<int64_t>(int64_t{start} - 1, last);
    // A backward search begins one before start, clamped to last. Example: length 10, pattern 3
    // and start 10 begin at 7.
    for (int64_t i = first; i >= 0 && i <= last; i += step) {
        if (!equal(text + i, pattern, n)) continue;
        if (!wholeWord) return static_cast<int>(i);
        // text[i + n] is at most text[length], the NUL, which counts as a boundary.
        if ((i == 0 || isWordBoundary(text[i - 1])) && isWordBoundary(text[i + n])) return static_cast<int>(i);
    }
    return -1;
}

int strBufSearchChar(const STRING_BUFFER* buffer, char c, int start) noexcept {
    if (!buffer || c == '\0') return -1;
    start = std::max(start, 0);
    const int length = static_cast<int>(buffer->length);
    if (start >= length) return -1;
    // memchr scans the stored length, so it can find c past an inner NUL.
    const void* hit = std::memchr(buffer->text() + start, c, static_cast<size_t>(length - start));
    return hit ? static_cast<int>(static_cast<const char*>(hit) - buffer->text()) : -1;
}

int strBufSearchCharBackward(const STRING_BUFFER* buffer, char c) noexcept {
    if (!buffer || c == '\0') return -1;
    // Scans down from the last stored byte, so the first hit is the last occurrence.
    for (int i = static_cast<int>(buffer->length) - 1; i >= 0; --i) {
        if (buffer->text()[i] == c) return i;
    }
    return -1;
}

bool strBufBeginsWith(const STRING_BUFFER* buffer, const char* pattern) noexcept {
    return beginsWith(buffer, pattern, equalBytes);
}

bool strBufEndsWith(const STRING_BUFFER* buffer, const char* pattern) noexcept {
    return endsWith(buffer, pattern, equalBytes);
}

bool strBufBeginsWithIgnoreCase(const STRING_BUFFER* buffer, const char* pattern) noexcept {
    return beginsWith(buffer, pattern, equalThroughUpper);
}

bool strBufEndsWithIgnoreCase(const STRING_BUFFER* buffer, const char* pattern) noexcept {
    return endsWith(buffer, pattern, equalThroughUpper);
}

bool matchWildcard(const char* text, const char* pattern) noexcept {
    // Null text or pattern counts as empty, and Abort counts as no match.
    return matchFrom(text ? text : "", pattern ? pattern : "") == Wild::Match;
}

bool strBufMatchWildcard(const STRING_BUFFER* buffer, const char* pattern) noexcept {
    // Unlike matchWildcard, an empty pattern never matches here, even on an empty text.
    if (!buffer || !pattern || !*pattern) return false;
    return matchWildcard(buffer->text(), pattern);
}

}  // namespace vok
