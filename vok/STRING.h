#pragma once
// vok::STRING: a pointer to a shared, reference-counted, copy-on-write buffer that
// carries the text's character-set mark. vok::CI_STRING compares without regard to case.
//
// The string code never throws: positions beyond the text are clipped (or give -1
// or NUL) and a failed allocation leaves the string empty.

#include <algorithm>
#include <atomic>
#include <compare>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "vok/STRING_BUFFER.h"
#include "vok/STRING_marks.h"
#include "vok/collation.h"
#include "vok/collation_scan.h"

namespace vok {

class DynamicVar;

class STRING {
public:
    STRING() noexcept = default;
    STRING(const char* text) : STRING() { assignText(text); }  // NOLINT: implicit by design
    STRING(const char* text, int length) : STRING() { assignText(text, length); }
    STRING(const STRING& other) noexcept;
    STRING(STRING&& other) noexcept : buffer_(other.buffer_) { other.buffer_ = nullptr; }
    ~STRING();

    STRING& operator=(const STRING& other) noexcept {
        assign(other);
        return *this;
    }
    STRING& operator=(STRING&& other) noexcept;
    STRING& operator=(const char* text) {
        assignText(text);
        return *this;
    }

    // UTF-8 bytes as they are; marked UTF-8, or 7-bit when every byte is below 0x80.
    static STRING fromUtf8(std::string_view utf8);

    // Assignment.
    void assign(const STRING& other) noexcept {
        if (other.buffer_ != buffer_) attachBuffer(other.buffer_);
    }
    void assignText(const char* text, int length = -1);
    void assignChar(char c, int n = 1);
    void attachBuffer(STRING_BUFFER* buffer) noexcept;
    // Replaces the text with n bytes (no NUL among them, none from this string) marked `charset`.
    // An unshared buffer with room is written over, so a reader that fills the same string field
    // after field allocates only when a field outgrows it.
    void assignBytes(const char* bytes, int n, int charset) noexcept;
    void swap(STRING& other) noexcept { std::swap(buffer_, other.buffer_); }
    void assignDynamicVar(const DynamicVar& value);
    void clear() noexcept;

    // Appending, following the character-set rules of both sides.
    void appendText(const char* text);

    void appendChar(char c, int n = 1);
    void append(const STRING& other);
    STRING& operator+=(const STRING& other) {
        append(other);
        return *this;
    }
    STRING& operator+=(const char* text) {
        appendText(text);
        return *this;
    }
    STRING& operator+=(char c) {
        appendChar(c);
        return *this;
    }

    // Editing in place (the buffer is unshared first).
    void insertText(int position, const char* text);
    void insertChar(int position, char c, int n = 1);
    void deleteRange(int position, int n);
    void replaceRange(int position, int n, const char* text);
    void cutLeft(int n);
    void trim();
    void stripTrailingChar(char c);
    void toUpper();
    void toLower();
    void replaceChar(char c1, char c2);
    void convertNewlines(int style);
    void padOrCut(int width, bool padRight);
    void reserveFixed(int n);

    // Parts of the text, marked as the whole. In UTF-8 text a position inside a
    // character falls back to the character's start, here and in every edit.
    STRING leftString(int n) const;
    STRING rightString(int n) const;
    STRING subString(int position, int n) const;

    // Searching and testing.
    // A C text pattern or character counts as Windows-1252; in UTF-8 text it is looked
    // for in its UTF-8 form. A STRING pattern is looked for in this text's set.
    int searchText(const char* pattern, int start = 0, bool wholeWord = false, bool caseSensitive = true,
                   bool forward = true) const;
    int searchText(const STRING& pattern, int start = 0, bool wholeWord = false, bool caseSensitive = true,
                   bool forward = true) const;
    int searchChar(char c, int start = 0) const;
    int searchCharBackward(char c) const;
    bool beginsWith(const char* pattern) const;
    bool endsWith(const char* pattern) const;
    bool beginsWithIgnoreCase(const char* pattern) const;
    bool endsWithIgnoreCase(const char* pattern) const;
    bool matchWildcard(const char* pattern) const noexcept;
    int getNewlineStyle() const noexcept;
    int countLines() const noexcept;

    // Three-way comparison by the collation weights; only sign and zero count.
    // A C text counts as Windows-1252.
    int compareText(const char* text) const;
    int compare(const STRING& other) const;

    // Character access: NUL at or beyond the length; never grows the string.
    char elementAt(int index) const noexcept { return elementAtConst(index); }
    char elementAtConst(int index) const noexcept;
    char operator[](int index) const noexcept { return elementAtConst(index); }

    // Character sets.
    int getCharset() const noexcept { return buffer_ ? buffer_->charset : CHARSET_UNKNOWN; }
    void setCharset(int charset) noexcept;
    void detectCharset() noexcept;
    STRING convertCharset(int charset) const;
    std::string toStdString() const;  // the text as UTF-8
    // The text in the ANSI code page, Windows-1252: UTF-8 decoded, OEM text converted; a
    // character that code page lacks becomes '?'. Empty for an empty string.
    std::string toAnsiString() const;

    const char* c_str() const noexcept { return buffer_ ? buffer_->text() : ""; }
    int length() const noexcept { return buffer_ ? static_cast<int>(buffer_->length) : 0; }
    bool isEmpty() const noexcept { return length() == 0; }
    const STRING_BUFFER* getBuffer() const noexcept { return buffer_; }

    bool operator==(const STRING& other) const { return compare(other) == 0; }
    bool operator==(const char* text) const { return compareText(text) == 0; }
    std::weak_ordering operator<=>(const STRING& other) const { return compare(other) <=> 0; }
    std::weak_ordering operator<=>(const char* text) const { return compareText(text) <=> 0; }

protected:
    // Makes the buffer this string's own (count 1) before a change; false when empty.
    bool unshare() noexcept;
    // Takes a buffer returned by a mutating primitive (count set to 1).
    void take(STRING_BUFFER* buffer) noexcept;
    // Unshares, hands the buffer to a mutating primitive and takes what it returns.
    template <class Primitive>
    void mutate(Primitive primitive) {
        unshare();
        take(primitive(buffer_));
    }

private:
    // Whether this string is the buffer's only holder, so that it may write into the buffer in
    // place instead of copying it first: the fast paths of appending and assigning. Safe without a
    // lock: another holder can only come from copying a string that holds the buffer, and this
    // string, the only one, is in this thread's hands; the acquire load pairs with the release by
    // which the last other holder let go, so its reads of the text are over before we write.
    static bool isSoleHolder(STRING_BUFFER* buffer) noexcept {
        return std::atomic_ref<int32_t>(buffer->refCount).load(std::memory_order_acquire) == 1;
    }
    // The own buffer when it is marked, unshared and has room for n more bytes.
    STRING_BUFFER* bufferWithRoom(int n) const noexcept {
        STRING_BUFFER* buffer = buffer_;
        const bool room = buffer && buffer->charset != CHARSET_UNKNOWN &&
                          uint64_t{buffer->length} + static_cast<uint32_t>(n) <= buffer->capacity &&
                          isSoleHolder(buffer);
        return room ? buffer : nullptr;
    }
    // compare when either side is empty or UTF-8.
    int compareMixed(const STRING& other) const;
    // appendText when the buffer is shared, UTF-8, unmarked or too small.
    void appendTextGrowing(const char* text, int n);
    // Appends bytes of Windows-1252 text to a UTF-8 string as their UTF-8 form.
    void appendAsUtf8(const char* bytes, int n);

    STRING_BUFFER* buffer_ = nullptr;
};

// A STRING that compares, orders and tests equality without regard to case.
class CI_STRING : public STRING {
public:
    using STRING::STRING;
    CI_STRING() noexcept = default;
    CI_STRING(const STRING& other) noexcept : STRING(other) {}  // NOLINT: implicit by design

    int compareText(const char* text) const;
    int compare(const STRING& other) const;

    bool operator==(const STRING& other) const { return compare(other) == 0; }
    bool operator==(const char* text) const { return compareText(text) == 0; }
    std::weak_ordering operator<=>(const STRING& other) const { return compare(other) <=> 0; }
    std::weak_ordering operator<=>(const char* text) const { return compareText(text) <=> 0; }
};

// Inline because texts are built piece by piece everywhere: an unshared 8-bit
// buffer with room takes the piece at once, everything else goes the long way.
inline void STRING::appendText(const char* text) {
    if (!text) return;
    const int n = static_cast<int>(std::strlen(text));
    STRING_BUFFER* buffer = bufferWithRoom(n);
    if (!buffer || buffer->charset == CHARSET_UTF8) {
        if (n != 0) appendTextGrowing(text, n);
        return;
    }
    // Nothing moves, so even a text from inside this buffer stays valid: it ends where the copy
    // begins. The copy tells whether the piece was 7-bit.
    const bool sevenBit = copySevenBit(buffer->text() + buffer->length, text, n);
    if (const int mark = markAfterAppending(buffer->charset, sevenBit); mark != buffer->charset) buffer->charset = mark;
    buffer->length += static_cast<uint32_t>(n);
    buffer->text()[buffer->length] = '\0';
}

// Inline so that comparing two 8-bit texts, the common case, costs one call, as a byte compare does:
// the comparison chosen for the processor, which takes texts of every length. A test of the length
// here would put one of the two calls out of line, and cost the long texts two jumps.
inline int STRING::compare(const STRING& other) const {
    const STRING_BUFFER* a = buffer_;
    const STRING_BUFFER* b = other.buffer_;
    // An empty text's NUL weighs least, so the byte compare orders it first as well.
    if (!a || !b || a->charset == CHARSET_UTF8 || b->charset == CHARSET_UTF8) return compareMixed(other);
    const std::size_t n = std::min(a->length, b->length);
    return compareChosenWay(collationTable, a->text(), n, b->text());
}

STRING operator+(const STRING& left, const STRING& right);
STRING operator+(const STRING& left, const char* right);
STRING operator+(const STRING& left, char right);
STRING operator+(const char* left, const STRING& right);
STRING operator+(char left, const STRING& right);

}  // namespace vok
