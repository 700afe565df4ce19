#pragma once
// The shared text buffer behind vok::STRING and the primitives working on one buffer.
//
// A buffer is one allocation: this header followed by capacity + 4 bytes of text,
// so the terminating NUL always fits. The primitives know nothing of sharing; the
// mutating ones return the buffer to use from then on (possibly another allocation,
// or null after a failed allocation, in which case the given one has been freed).
// Positions and counts below 0 count as 0; positions beyond the text are clipped.

#include <cstdint>

namespace vok {

// Character-set marks carried by every buffer.
inline constexpr int CHARSET_UNKNOWN = 0;
inline constexpr int CHARSET_ASCII = 1;  // every byte below 0x80
inline constexpr int CHARSET_OEM = 2;    // code page 850
inline constexpr int CHARSET_ANSI = 3;   // Windows-1252
inline constexpr int CHARSET_UTF8 = 4;

struct STRING_BUFFER {
    int32_t refCount;   // changed only through std::atomic_ref (strings cross threads)
    uint32_t capacity;  // characters the text area holds, without the NUL
    uint32_t length;
    uint32_t fixedMinimum;  // never reallocated below this capacity; 0 when none
    int32_t charset;

    char* text() noexcept { return reinterpret_cast<char*>(this + 1); }
    const char* text() const noexcept { return reinterpret_cast<const char*>(this + 1); }
};

// Allocation and growth.
STRING_BUFFER* strBufCreate() noexcept;
STRING_BUFFER* strBufResize(STRING_BUFFER* buffer, int n, bool exact) noexcept;
STRING_BUFFER* strBufReserveFixed(STRING_BUFFER* buffer, int n) noexcept;
void strBufFree(STRING_BUFFER* buffer) noexcept;

// Appending, inserting, assigning. A text may lie inside the buffer itself.
STRING_BUFFER* strBufAppendText(STRING_BUFFER* buffer, const char* text) noexcept;
STRING_BUFFER* strBufAppendBytes(STRING_BUFFER* buffer, const char* bytes, int n) noexcept;
STRING_BUFFER* strBufAppendChar(STRING_BUFFER* buffer, char c, int n) noexcept;
STRING_BUFFER* strBufAppendBuffer(STRING_BUFFER* buffer, const STRING_BUFFER* other) noexcept;
STRING_BUFFER* strBufInsertText(STRING_BUFFER* buffer, int position, const char* text) noexcept;
STRING_BUFFER* strBufInsertChar(STRING_BUFFER* buffer, int position, char c, int n) noexcept;
STRING_BUFFER* strBufAssignText(STRING_BUFFER* buffer, const char* text) noexcept;
STRING_BUFFER* strBufCopy(STRING_BUFFER* target, const STRING_BUFFER* source) noexcept;

// Removing and replacing.
STRING_BUFFER* strBufDeleteRange(STRING_BUFFER* buffer, int position, int n) noexcept;
STRING_BUFFER* strBufReplaceRange(STRING_BUFFER* buffer, int position, int n, const char* text) noexcept;
STRING_BUFFER* strBufTrim(STRING_BUFFER* buffer) noexcept;
STRING_BUFFER* strBufStripLeadingChar(STRING_BUFFER* buffer, char c) noexcept;
STRING_BUFFER* strBufStripTrailingChar(STRING_BUFFER* buffer, char c) noexcept;

// New buffers (mark 0) holding part of the text; the given buffer is left alone.
STRING_BUFFER* strBufSubString(const STRING_BUFFER* buffer, int position, int n) noexcept;
STRING_BUFFER* strBufLeft(const STRING_BUFFER* buffer, int n) noexcept;
STRING_BUFFER* strBufRight(const STRING_BUFFER* buffer, int n) noexcept;

// Searching and testing.
int strBufSearchText(const STRING_BUFFER* buffer, const char* pattern, int start, bool wholeWord, bool caseSensitive,
                     bool forward) noexcept;
int strBufSearchChar(const STRING_BUFFER* buffer, char c, int start) noexcept;
int strBufSearchCharBackward(const STRING_BUFFER* buffer, char c) noexcept;
bool strBufBeginsWith(const STRING_BUFFER* buffer, const char* pattern) noexcept;
bool strBufEndsWith(const STRING_BUFFER* buffer, const char* pattern) noexcept;
bool strBufBeginsWithIgnoreCase(const STRING_BUFFER* buffer, const char* pattern) noexcept;
bool strBufEndsWithIgnoreCase(const STRING_BUFFER* buffer, const char* pattern) noexcept;
bool matchWildcard(const char* text, const char* pattern) noexcept;
bool strBufMatchWildcard(const STRING_BUFFER* buffer, const char* pattern) noexcept;

// In-place character mapping.
STRING_BUFFER* strBufToUpper(STRING_BUFFER* buffer) noexcept;
STRING_BUFFER* strBufToLower(STRING_BUFFER* buffer) noexcept;
STRING_BUFFER* strBufReplaceChar(STRING_BUFFER* buffer, char c1, char c2) noexcept;

// Newline styles.
inline constexpr int NEWLINE_CR = 0;
inline constexpr int NEWLINE_LF = 1;
inline constexpr int NEWLINE_CRLF = 2;
inline constexpr int NEWLINE_LFCR = 3;
int strBufGetNewlineStyle(const STRING_BUFFER* buffer) noexcept;
int strBufCountLines(const STRING_BUFFER* buffer) noexcept;
STRING_BUFFER* strBufConvertNewlines(STRING_BUFFER* buffer, int style) noexcept;

// Blanks up to width, or cut with "..." marking the cut side.
STRING_BUFFER* strBufPadOrCut(STRING_BUFFER* buffer, int width, bool padRight) noexcept;

}  // namespace vok
