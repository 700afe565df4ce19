// vok::STRING: sharing, copy-on-write, assignment and the character-set rules of appending.
#include "vok/STRING.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vok/STRING_BUFFER_internal.h"
#include "vok/STRING_marks.h"
#include "vok/charset.h"

namespace vok {

namespace {

void retain(STRING_BUFFER* buffer) noexcept {
    if (buffer) std::atomic_ref<int32_t>(buffer->refCount).fetch_add(1, std::memory_order_relaxed);
}

// The only holder frees the buffer without a locked decrement: no other holder can appear
// meanwhile (see isSoleHolder), so there is no count left to keep right.
void release(STRING_BUFFER* buffer) noexcept {
    if (!buffer) return;
    std::atomic_ref<int32_t> count(buffer->refCount);
    if (count.load(std::memory_order_acquire) <= 1 || count.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        strBufFree(buffer);
}

}  // namespace

int detectedCharset(const STRING_BUFFER* buffer) noexcept {
    if (!buffer) return CHARSET_ASCII;
    if (buffer->charset != CHARSET_UNKNOWN) return buffer->charset;
    return markOfBytes(buffer->text(), strBufTextLength(buffer), CHARSET_ANSI);
}

STRING::STRING(const STRING& other) noexcept : buffer_(other.buffer_) { retain(buffer_); }

STRING::~STRING() { release(buffer_); }

STRING& STRING::operator=(STRING&& other) noexcept {
    if (this != &other) {
        release(buffer_);
        buffer_ = other.buffer_;
        other.buffer_ = nullptr;
    }
    return *this;
}

STRING STRING::fromUtf8(std::string_view utf8) {
    const void* nul = std::memchr(utf8.data(), '\0', utf8.size());
    const int n = static_cast<int>(nul ? static_cast<const char*>(nul) - utf8.data() : utf8.size());
    STRING result;
    result.take(strBufAppendBytes(nullptr, utf8.data(), n));
    if (result.buffer_) result.buffer_->charset = markOfBytes(utf8.data(), n, CHARSET_UTF8);
    return result;
}

bool STRING::unshare() noexcept {
    if (buffer_ && !isSoleHolder(buffer_)) {
        STRING_BUFFER* copy = strBufCopy(nullptr, buffer_);
        release(buffer_);
        take(copy);
    }
    return buffer_ != nullptr;
}

void STRING::take(STRING_BUFFER* buffer) noexcept {
    buffer_ = buffer;
    if (buffer_) std::atomic_ref<int32_t>(buffer_->refCount).store(1, std::memory_order_relaxed);
}

void STRING::attachBuffer(STRING_BUFFER* buffer) noexcept {
    if (buffer == buffer_) return;
    retain(buffer);
    release(buffer_);
    buffer_ = buffer;
}

void STRING::assignBytes(const char* bytes, int n, int charset) noexcept {
    if (n <= 0) {
        clear();
        return;
    }
    const bool reusable =
        buffer_ && buffer_->fixedMinimum == 0 && static_cast<uint32_t>(n) <= buffer_->capacity && isSoleHolder(buffer_);
    if (reusable) {
        std::memcpy(buffer_->text(), bytes, static_cast<size_t>(n));
        strBufSetLength(buffer_, n);
    } else {
        STRING_BUFFER* fresh = strBufAppendBytes(nullptr, bytes, n);
        release(buffer_);
        take(fresh);
        if (!buffer_) return;
    }
    buffer_->charset = charset;
}

void STRING::clear() noexcept {
    release(buffer_);
    buffer_ = nullptr;
}

void STRING::assignText(const char* text, int length) {
    if (buffer_ && text == buffer_->text() && (length < 0 || length >= this->length())) return;
    if (!text) {
        clear();
        return;
    }
    // The copy is made before the own buffer goes: the text may lie inside it.
    const int n = static_cast<int>(length < 0 ? std::strlen(text) : ::strnlen(text, static_cast<size_t>(length)));
    STRING_BUFFER* copy = strBufAppendBytes(strBufResize(nullptr, n, false), text, n);
    release(buffer_);
    take(copy);
    detectCharset();
}

void STRING::assignChar(char c, int n) {
    release(buffer_);
    take(strBufAppendChar(nullptr, c, n));
    detectCharset();
}

void STRING::detectCharset() noexcept {
    if (!buffer_) return;
    const int charset = markAfterEdit(buffer_->charset, buffer_->text(), strBufTextLength(buffer_));
    if (charset != buffer_->charset && unshare()) buffer_->charset = charset;
}

void STRING::setCharset(int charset) noexcept {
    if (!buffer_) take(strBufResize(nullptr, 0, false));
    if (buffer_ && buffer_->charset != charset && unshare()) buffer_->charset = charset;
}

void STRING::appendTextGrowing(const char* text, int n) {
    const int charset = detectedCharset(buffer_);
    unshare();
    if (charset == CHARSET_UTF8) {
        appendAsUtf8(text, n);
        return;
    }
    // The mark comes first because the text may lie inside the buffer that is about to move.
    const int result = markAfterAppending(charset, text, n);
    take(strBufAppendBytes(buffer_, text, n));
    if (buffer_) buffer_->charset = result;
}

void STRING::appendAsUtf8(const char* bytes, int n) {
    int64_t encodedLength = length();
    for (int i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        encodedLength += utf8Length(ansiToUnicode(byte));
    }
    if (encodedLength > INT32_MAX) {
        clear();
        return;
    }
    // The bytes may lie inside this buffer; find them again after it has moved.
    const bool inside = strBufContains(buffer_, bytes);
    const std::ptrdiff_t offset = inside ? bytes - buffer_->text() : 0;
    take(strBufGrow(buffer_, encodedLength));  // geometric growth, as every other append
    if (!buffer_) return;
    const char* source = inside ? buffer_->text() + offset : bytes;
    char* out = buffer_->text() + buffer_->length;
    for (int i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(source[i]);
        if (byte < 0x80)
            *out++ = static_cast<char>(byte);
        else
            out += unpackUTF8Char(encodeUTF8Char(ansiToUnicode(byte)), out);
    }
    strBufSetLength(buffer_, static_cast<int>(encodedLength));
    buffer_->charset = CHARSET_UTF8;
}

void STRING::appendChar(char c, int n) {
    if (c == '\0' || n <= 0) return;
    const bool high = static_cast<unsigned char>(c) >= 0x80;
    // One byte into an unshared, marked buffer with room: the readers that build
    // a text byte by byte take this way.
    STRING_BUFFER* buffer = n == 1 ? bufferWithRoom(1) : nullptr;
    if (buffer && !(high && buffer->charset == CHARSET_UTF8)) {
        buffer->charset = markAfterAppending(buffer->charset, &c, 1);
        buffer->text()[buffer->length++] = c;
        buffer->text()[buffer->length] = '\0';
        return;
    }
    const int charset = detectedCharset(buffer_);
    unshare();
    if (charset == CHARSET_UTF8 && high) {
        char bytes[4];
        const int size = unpackUTF8Char(encodeUTF8Char(ansiToUnicode(static_cast<unsigned char>(c))), bytes);
        for (int i = 0; i < n && buffer_; ++i) take(strBufAppendBytes(buffer_, bytes, size));
        return;
    }
    take(strBufAppendChar(buffer_, c, n));
    if (buffer_) buffer_->charset = markAfterAppending(charset, &c, 1);
}

void STRING::append(const STRING& other) {
    const STRING keep(other);  // a second reference keeps self-appends working
    if (keep.isEmpty()) return;
    // Unknown text on either side is detected first, so the mark rules see its real set.
    const int own = detectedCharset(buffer_);
    const int theirs = detectedCharset(keep.buffer_);
    const int joined = markOfJoin(own, theirs);
    if (isEmpty() && own == CHARSET_ASCII) {
        assign(keep);
        setCharset(joined);
        return;
    }
    if (!unshare()) return;  // a failed copy has emptied the string
    buffer_->charset = own;
    // Into UTF-8, the side of another 8-bit set is converted; 7-bit bytes are UTF-8 as they are.
    // (The added text may still be marked unknown: encodeUTF8 takes it as the Windows-1252 found.)
    const auto convertedFrom = [joined](int mark) {
        return joined == CHARSET_UTF8 && mark != CHARSET_UTF8 && mark != CHARSET_ASCII;
    };
    if (convertedFrom(own)) *this = convertCharset(CHARSET_UTF8);
    STRING addition = keep;
    if (convertedFrom(theirs)) addition = theirs == CHARSET_OEM ? keep.convertCharset(CHARSET_UTF8) : encodeUTF8(keep);
    unshare();
    take(strBufAppendBuffer(buffer_, addition.buffer_));
    if (buffer_) buffer_->charset = joined;
}

char STRING::elementAtConst(int index) const noexcept {
    return (index >= 0 && index < length()) ? buffer_->text()[index] : '\0';
}

STRING operator+(const STRING& left, const STRING& right) {
    STRING result(left);
    result.append(right);
    return result;
}

STRING operator+(const STRING& left, const char* right) {
    STRING result(left);
    result.appendText(right);
    return result;
}

STRING operator+(const STRING& left, char right) {
    STRING result(left);
    result.appendChar(right);
    return result;
}

STRING operator+(const char* left, const STRING& right) {
    STRING result(left);
    result.append(right);
    return result;
}

STRING operator+(char left, const STRING& right) {
    STRING result;
    result.assignChar(left);
    result.append(right);
    return result;
}

}  // namespace vok
