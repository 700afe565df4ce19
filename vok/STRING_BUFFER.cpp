// Allocation, growth and editing primitives of STRING_BUFFER.
#include "vok/STRING_BUFFER.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "vok/STRING_BUFFER_internal.h"

namespace vok {

namespace {

// Sizes that are not exact are rounded up to a multiple of this, so 1 becomes 32 and 33 becomes
// 64.
constexpr int64_t kGrowthStep = 32;
// Largest capacity we hand out; keeps every length and size computation in range.
constexpr int64_t kMaxCapacity = 0x7FFFFF00;

// A new buffer with capacity n rounded up to a multiple of 32, length 0 and mark 0.
STRING_BUFFER* strBufFromScratch(int n) noexcept { return strBufResize(nullptr, n, false); }

// Private copy of a text that lies inside a buffer about to move its bytes.
struct DetachedText {
    // The copy is allocated with malloc and freed by the destructor, so it lives until the editing
    // function returns.
    char* copy = nullptr;
    ~DetachedText() { std::free(copy); }
};

// Returns the text to use while editing buffer: text itself, or a private copy
// when it lies inside buffer. Null when that copy cannot be made.
const char* detachFrom(const STRING_BUFFER* buffer, const char* text, int n, DetachedText& holder) noexcept {
    // Text outside the buffer stays valid when the buffer is reallocated, so it is used as it is.
    if (!strBufContains(buffer, text)) return text;
    // Only the n bytes are copied and no NUL is written; callers read exactly n bytes. A failed
    // malloc leaves copy null, and that null is what the caller gets back.
    holder.copy = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (holder.copy) std::memcpy(holder.copy, text, static_cast<size_t>(n));
    return holder.copy;
}

}  // namespace

// std::less gives a total order even for pointers into unrelated allocations, where plain < does
// not. The range covers the whole text area, capacity plus the 4 spare bytes, so a pointer to the
// terminating NUL also counts as inside.
bool strBufContains(const STRING_BUFFER* buffer, const char* p) noexcept {
    if (!buffer || !p) return false;
    const char* begin = buffer->text();
    const char* end = begin + buffer->capacity + 4;
    return !std::less<const char*>()(p, begin) && std::less<const char*>()(p, end);
}

int strBufTextLength(const STRING_BUFFER* buffer) noexcept {
    if (!buffer) return 0;
    // strnlen never reads past length. An earlier NUL ends the count there.
    return static_cast<int>(::strnlen(buffer->text(), buffer->length));
}

STRING_BUFFER* strBufGrow(STRING_BUFFER* buffer, int64_t n) noexcept {
    // If the buffer is already large enough, the same pointer comes back without reallocation, so
    // pointers into the text stay valid.
    if (buffer && n <= static_cast<int64_t>(buffer->capacity)) return buffer;
    if (n > kMaxCapacity) {
        strBufFree(buffer);
        return nullptr;
    }
    // Twice what the buffer held, so a text built piece by piece is
    // reallocated a few times in all rather than once every 32 bytes.
    if (buffer) n = std::min(std::max(n, static_cast<int64_t>(buffer->capacity) * 2), kMaxCapacity);
    // Example: capacity 64 needing 70 gives max(70, 128) = 128, which strBufResize keeps as a
    // multiple of 32. A null buffer skips the doubling, so a request of 40 becomes 64.
    return strBufResize(buffer, static_cast<int>(n), false);
}

// Exact, so the capacity is exactly 32 and not rounded.
STRING_BUFFER* strBufCreate() noexcept { return strBufResize(nullptr, 32, true); }

void strBufFree(STRING_BUFFER* buffer) noexcept { std::free(buffer); }

// Sets the capacity to n, or to n rounded up to 32 unless exact, and can shrink as well as grow. A
// length beyond the new size is cut first, while the bytes are still in place. A failed realloc
// frees the buffer and returns null.
STRING_BUFFER* strBufResize(STRING_BUFFER* buffer, int n, bool exact) noexcept {
    // Negative n counts as 0. The 64-bit size keeps the rounding below from overflowing when n is
    // near INT_MAX.
    int64_t size = std::max(n, 0);
    if (buffer && size < static_cast<int64_t>(buffer->length)) strBufSetLength(buffer, static_cast<int>(size));
    if (!exact) size = (size + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    // This early return refuses to shrink below fixedMinimum, but the length has already been cut
    // to n above.
    if (buffer && (size == buffer->capacity || size < buffer->fixedMinimum)) return buffer;
    if (size > kMaxCapacity) {
        strBufFree(buffer);
        return nullptr;
    }
    // The 4 extra bytes hold the NUL at text()[capacity]. realloc keeps the old header and text,
    // so only a new buffer needs its fields set.
    void* memory = std::realloc(buffer, sizeof(STRING_BUFFER) + static_cast<size_t>(size) + 4);
    if (!memory) {
        strBufFree(buffer);
        return nullptr;
    }
    auto* result = static_cast<STRING_BUFFER*>(memory);
    // realloc from null leaves the memory uninitialised, so every header field and the empty text
    // are set here.
    if (!buffer) {
        result->refCount = 0;
        result->length = 0;
        result->fixedMinimum = 0;
        result->charset = 0;
        result->text()[0] = '\0';
    }
    result->capacity = static_cast<uint32_t>(size);
    return result;
}

STRING_BUFFER* strBufReserveFixed(STRING_BUFFER* buffer, int n) noexcept {
    // Cleared first, or the previous minimum would make strBufResize refuse to shrink below it.
    if (buffer) buffer->fixedMinimum = 0;
    buffer = strBufResize(buffer, n, true);
    // From now on strBufResize keeps at least this capacity, so shrinking edits such as
    // strBufDeleteRange keep the memory.
    if (buffer) buffer->fixedMinimum = buffer->capacity;
    return buffer;
}

// Null bytes or n ≤ 0 return buffer unchanged, even when it is null. The n bytes are copied as
// they are, NULs included.
STRING_BUFFER* strBufAppendBytes(STRING_BUFFER* buffer, const char* bytes, int n) noexcept {
    if (!bytes || n <= 0) return buffer;
    // The bytes may lie inside this buffer; find them again after it has moved.
    const bool inside = strBufContains(buffer, bytes);
    // An offset is kept, not a pointer, because strBufGrow may move the buffer. Bytes at old
    // text()+3 are then read at new text()+3.
    const std::ptrdiff_t offset = inside ? bytes - buffer->text() : 0;
    const int64_t oldLength = buffer ? buffer->length : 0;
    buffer = strBufGrow(buffer, oldLength + n);
    if (!buffer) return nullptr;
    const char* source = inside ? buffer->text() + offset : bytes;
    // memmove, because inside bytes and the appended area can overlap. For example, appending 10
    // bytes from text()+2 onto a text of length 5 overlaps.
    std::memmove(buffer->text() + oldLength, source, static_cast<size_t>(n));
    strBufSetLength(buffer, static_cast<int>(oldLength + n));
    return buffer;
}

STRING_BUFFER* strBufAppendText(STRING_BUFFER* buffer, const char* text) noexcept {
    if (!text) return buffer;
    // An empty text still turns a null buffer into an empty allocated one.
    if (!*text) return buffer ? buffer : strBufResize(nullptr, 0, false);
    return strBufAppendBytes(buffer, text, static_cast<int>(std::strlen(text)));
}

STRING_BUFFER* strBufAppendChar(STRING_BUFFER* buffer, char c, int n) noexcept {
    // A NUL would end the C string early, so it is refused like a count of 0.
    if (c == '\0' || n <= 0) return buffer;
    const int64_t oldLength = buffer ? buffer->length : 0;
    buffer = strBufGrow(buffer, oldLength + n);
    if (!buffer) return nullptr;
    std::memset(buffer->text() + oldLength, c, static_cast<size_t>(n));
    strBufSetLength(buffer, static_cast<int>(oldLength + n));
    return buffer;
}

STRING_BUFFER* strBufAppendBuffer(STRING_BUFFER* buffer, const STRING_BUFFER* other) noexcept {
    if (!other) return buffer;
    // strBufTextLength stops at an inner NUL, so only the text before it is appended. other may be
    // buffer itself, which strBufAppendBytes handles.
    return strBufAppendBytes(buffer, other->text(), strBufTextLength(other));
}

// Opens a gap of n bytes at position (clipped) and returns where it starts, or
// null after a failed allocation (buffer is then null too).
static char* openGap(STRING_BUFFER*& buffer, int& position, int n) noexcept {
    const int length = buffer ? static_cast<int>(buffer->length) : 0;
    // Clipped before growing, so position 99 on a text of length 5 appends at 5.
    position = std::clamp(position, 0, length);
    buffer = strBufGrow(buffer, static_cast<int64_t>(length) + n);
    if (!buffer) return nullptr;
    char* gap = buffer->text() + position;
    // Shifts the tail right; memmove is used because the ranges overlap. The n gap bytes are left
    // for the caller to fill.
    std::memmove(gap + n, gap, static_cast<size_t>(length - position));
    strBufSetLength(buffer, length + n);
    return gap;
}

STRING_BUFFER* strBufInsertText(STRING_BUFFER* buffer, int position, const char* text) noexcept {
    if (!text || !*text) return buffer;
    const int n = static_cast<int>(std::strlen(text));
    // holder must outlive the memcpy below. Its destructor frees the copy on return.
    DetachedText holder;
    // The text may lie inside buffer, which openGap can move and whose tail it shifts over the
    // text.
    const char* source = detachFrom(buffer, text, n, holder);
    if (!source) {
        strBufFree(buffer);
        return nullptr;
    }
    // If openGap fails, buffer is already freed and null, so returning it reports the failure.
    if (char* gap = openGap(buffer, position, n)) std::memcpy(gap, source, static_cast<size_t>(n));
    return buffer;
}

STRING_BUFFER* strBufInsertChar(STRING_BUFFER* buffer, int position, char c, int n) noexcept {
    if (c == '\0' || n <= 0) return buffer;
    if (char* gap = openGap(buffer, position, n)) std::memset(gap, c, static_cast<size_t>(n));
    return buffer;
}

STRING_BUFFER* strBufAssignText(STRING_BUFFER* buffer, const char* text) noexcept {
    if (!text) return buffer;
    const int n = static_cast<int>(std::strlen(text));
    // A text inside the buffer, such as a suffix, is moved to the start before any resize can move
    // or cut it.
    if (strBufContains(buffer, text)) {
        // Move the text into place before the buffer may shrink or move.
        std::memmove(buffer->text(), text, static_cast<size_t>(n));
        strBufSetLength(buffer, n);
        return strBufResize(buffer, n, false);
    }
    buffer = strBufResize(buffer, n, false);
    if (!buffer) return nullptr;
    std::memcpy(buffer->text(), text, static_cast<size_t>(n));
    strBufSetLength(buffer, n);
    return buffer;
}

STRING_BUFFER* strBufCopy(STRING_BUFFER* target, const STRING_BUFFER* source) noexcept {
    if (!source || target == source) return target;
    const int n = strBufTextLength(source);
    target = strBufResize(target, n, false);
    if (!target) return nullptr;
    std::memcpy(target->text(), source->text(), static_cast<size_t>(n));
    strBufSetLength(target, n);
    // The charset mark travels with the text, unlike in strBufAssignText, which keeps the target's
    // mark.
    target->charset = source->charset;
    return target;
}

// Example: "abcdef" with position 2 and n 10 clips n to 4 and leaves "ab".
STRING_BUFFER* strBufDeleteRange(STRING_BUFFER* buffer, int position, int n) noexcept {
    if (!buffer) return nullptr;
    const int length = static_cast<int>(buffer->length);
    position = std::clamp(position, 0, length);
    n = std::clamp(n, 0, length - position);
    if (n == 0) return buffer;
    char* at = buffer->text() + position;
    std::memmove(at, at + n, static_cast<size_t>(length - position - n));
    strBufSetLength(buffer, length - n);
    // Gives back spare capacity, rounded to 32, unless fixedMinimum forbids it.
    return strBufResize(buffer, length - n, false);
}

// A null text counts as empty, so this can also delete. Replacements no longer than n are done in
// place without reallocating; longer ones open a gap after the replaced range.
STRING_BUFFER* strBufReplaceRange(STRING_BUFFER* buffer, int position, int n, const char* text) noexcept {
    const int length = buffer ? static_cast<int>(buffer->length) : 0;
    position = std::clamp(position, 0, length);
    n = std::clamp(n, 0, length - position);
    const int replacementLength = text ? static_cast<int>(std::strlen(text)) : 0;
    DetachedText holder;
    // A replacement lying inside buffer could be overwritten by the memmove or moved by the growth
    // below.
    const char* source = detachFrom(buffer, text, replacementLength, holder);
    if (replacementLength > 0 && !source) {
        strBufFree(buffer);
        return nullptr;
    }
    // Example: "abcdef" with position 1, n 3 and "X" copies X first, then slides "ef" left, giving
    // "aXef".
    if (replacementLength <= n) {
        // Only a null buffer with an empty replacement reaches here, and there is nothing to hold.
        if (!buffer) return nullptr;
        char* at = buffer->text() + position;
        if (replacementLength > 0) std::memcpy(at, source, static_cast<size_t>(replacementLength));
        std::memmove(at + replacementLength, at + n, static_cast<size_t>(length - position - n));
        strBufSetLength(buffer, length - n + replacementLength);
        return buffer;
    }
    int gapAt = position + n;
    char* gap = openGap(buffer, gapAt, replacementLength - n);
    if (gap) std::memcpy(buffer->text() + position, source, static_cast<size_t>(replacementLength));
    return buffer;
}

STRING_BUFFER* strBufSubString(const STRING_BUFFER* buffer, int position, int n) noexcept {
    position = std::max(position, 0);
    // A position equal to length gives an empty buffer; a position beyond it gives null.
    if (!buffer || position > static_cast<int>(buffer->length)) return nullptr;
    n = std::clamp(n, 0, static_cast<int>(buffer->length) - position);
    STRING_BUFFER* result = strBufFromScratch(n);
    if (!result) return nullptr;
    std::memcpy(result->text(), buffer->text() + position, static_cast<size_t>(n));
    strBufSetLength(result, n);
    return result;
}

STRING_BUFFER* strBufLeft(const STRING_BUFFER* buffer, int n) noexcept { return strBufSubString(buffer, 0, n); }

STRING_BUFFER* strBufRight(const STRING_BUFFER* buffer, int n) noexcept {
    const int length = buffer ? static_cast<int>(buffer->length) : 0;
    n = std::clamp(n, 0, length);
    // Example: length 6 with n 2 starts at 4. An n above the length gives the whole text.
    return strBufSubString(buffer, length - n, n);
}

// Strips C-locale white space at both ends in place, without reallocating.
STRING_BUFFER* strBufTrim(STRING_BUFFER* buffer) noexcept {
    if (!buffer) return nullptr;
    const char* text = buffer->text();
    // The end comes from the C-string length, so anything after an inner NUL is dropped.
    int end = strBufTextLength(buffer);
    int begin = 0;
    while (begin < end && isCSpace(text[begin])) ++begin;
    while (end > begin && isCSpace(text[end - 1])) --end;
    // A text of only blanks ends with begin == end and length 0.
    std::memmove(buffer->text(), text + begin, static_cast<size_t>(end - begin));
    strBufSetLength(buffer, end - begin);
    return buffer;
}

// Stripping '0' from "007" leaves "7"; the capacity is unchanged.
STRING_BUFFER* strBufStripLeadingChar(STRING_BUFFER* buffer, char c) noexcept {
    if (!buffer || c == '\0') return buffer;
    const int length = strBufTextLength(buffer);
    int begin = 0;
    while (begin < length && buffer->text()[begin] == c) ++begin;
    std::memmove(buffer->text(), buffer->text() + begin, static_cast<size_t>(length - begin));
    strBufSetLength(buffer, length - begin);
    return buffer;
}

// No bytes move; only the length and the NUL shift left.
STRING_BUFFER* strBufStripTrailingChar(STRING_BUFFER* buffer, char c) noexcept {
    if (!buffer || c == '\0') return buffer;
    int end = strBufTextLength(buffer);
    while (end > 0 && buffer->text()[end - 1] == c) --end;
    strBufSetLength(buffer, end);
    return buffer;
}

STRING_BUFFER* strBufPadOrCut(STRING_BUFFER* buffer, int width, bool padRight) noexcept {
    width = std::max(width, 0);
    const int length = buffer ? static_cast<int>(buffer->length) : 0;
    if (length < width) {
        return padRight ? strBufAppendChar(buffer, ' ', width - length)
                        : strBufInsertChar(buffer, 0, ' ', width - length);
    }
    if (length == width) return buffer;
    // Narrow widths get only as many dots as fit, so width 2 gives "..".
    const int dots = std::min(3, width);
    if (padRight) {
        // The resize cuts the length to width before changing capacity, then the last bytes become
        // dots. Example: "abcdefgh" with width 5 gives "ab...".
        buffer = strBufResize(buffer, width, false);
        if (buffer) std::memset(buffer->text() + width - dots, '.', static_cast<size_t>(dots));
        return buffer;
    }
    // Keeps the last width bytes, so "abcdefgh" with width 5 keeps "defgh", and the dots turn it
    // into "...gh". buffer is not null here, because length > width.
    std::memmove(buffer->text(), buffer->text() + length - width, static_cast<size_t>(width));
    std::memset(buffer->text(), '.', static_cast<size_t>(dots));
    strBufSetLength(buffer, width);
    return strBufResize(buffer, width, false);
}

}  // namespace vok
