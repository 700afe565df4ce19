// Windows-1252 code points, the UTF-8 encoder and decoder, and STRING's conversions
// between character sets.
#include "vok/charset.h"

#include <bit>

#include "vok/STRING_BUFFER_internal.h"
#include "vok/charset_windows1252.h"

namespace vok {

uint16_t ansiToUnicode(unsigned char byte) noexcept { return windows1252ToUnicode(byte); }

unsigned char unicodeToAnsi(uint32_t code) noexcept {
    // Windows-1252 matches the code point below 0x80 and from 0xA0 to 0xFF, so only 0x80..0x9F
    // need the table; U+00E9 gives 0xE9 directly.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<unsigned char>(code);
    // Entry i of the table belongs to byte 0x80 + i, so a match at i = 12 returns 0x8C.
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252Controls[i] == code) return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

uint32_t encodeUTF8Char(uint16_t code) noexcept {
    if (code < 0x80) return code;
    // Two bytes: 110 plus the top five bits, then 10 plus the low six; U+00E9 packs to 0xC3A9.
    if (code < 0x800) return (0xC0u | code >> 6) << 8 | (0x80u | (code & 0x3Fu));
    // Three bytes for the rest: U+20AC packs to 0xE282AC.
    return (0xE0u | code >> 12) << 16 | (0x80u | (code >> 6 & 0x3Fu)) << 8 | (0x80u | (code & 0x3Fu));
}

int unpackUTF8Char(uint32_t packed, char* out) noexcept {
    int n = 0;
    // Leading zero bytes are skipped; after the first byte written, all lower ones follow, so
    // 0xC3A9 writes C3 A9 and returns 2.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<unsigned char>(packed >> shift);
        if (byte != 0 || n > 0) out[n++] = static_cast<char>(byte);
    }
    return n;
}

// The count of leading one bits is the announced length: 0xE2 (1110 0010) gives 3, a 7-bit byte 0.
UTF8SequenceDecoder::UTF8SequenceDecoder(unsigned char lead) noexcept : length_(std::countl_one(lead)) {
    if (length_ == 0) {
        code_ = lead;
        return;
    }
    // The mask drops the length prefix and keeps the payload: for 0xE2 it is 0x7F >> 3 = 0x0F,
    // leaving 2.
    code_ = length_ >= 7 ? 0 : (lead & (0x7Fu >> length_));
    remaining_ = length_ - 1;
    // A lone continuation byte (length 1) or a lead announcing over four bytes is broken, yet its
    // continuation bytes are still taken so the whole run is skipped as one character.
    broken_ = length_ == 1 || length_ > 4;
}

bool UTF8SequenceDecoder::feed(unsigned char byte) noexcept {
    if ((byte & 0xC0) != 0x80) {
        // Not a continuation byte: the sequence is cut short, the byte starts the next character.
        broken_ = true;
        remaining_ = 0;
        return false;
    }
    // A broken sequence keeps consuming continuation bytes without accumulating them.
    if (!broken_) code_ = code_ << 6 | (byte & 0x3Fu);
    --remaining_;
    return true;
}

void UTF8SequenceDecoder::finish() noexcept {
    if (remaining_ > 0) broken_ = true;
    remaining_ = 0;
}

bool UTF8SequenceDecoder::isValid() const noexcept {
    if (broken_ || remaining_ > 0) return false;
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Indexed by length, the smallest code needing that many bytes: C0 80 decodes to 0, below
    // 0x80, and is rejected as overlong.
    const bool overlong = code_ < kSmallest[length_];
    const bool surrogate = code_ >= 0xD800 && code_ <= 0xDFFF;
    return !overlong && !surrogate && code_ <= 0x10FFFF;
}

char UTF8SequenceDecoder::toAnsi(bool& badCharacter) const noexcept {
    // An invalid sequence and an unmapped character both end up as byte 0, hence '?'.
    const unsigned char byte = isValid() ? unicodeToAnsi(code_) : 0;
    if (byte == 0) {
        badCharacter = true;
        return '?';
    }
    return static_cast<char>(byte);
}

char* writeUTF8(uint32_t code, char* out) noexcept {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);  // NUL too, which the packed form leaves out
        return out;
    }
    if (code < 0x10000) return out + unpackUTF8Char(encodeUTF8Char(static_cast<uint16_t>(code)), out);
    *out++ = static_cast<char>(0xF0 | code >> 18);
    *out++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
    return out;
}

void appendUTF8(std::string& out, uint32_t code) {
    char bytes[4];
    out.append(bytes, writeUTF8(code, bytes));
}

UTF8SequenceDecoder decodeUTF8Sequence(const char*& pos, const char* end) noexcept {
    // The lead byte is always consumed; each pass then consumes a byte or drops remaining to 0, so
    // the loop ends.
    UTF8SequenceDecoder sequence(static_cast<unsigned char>(*pos++));
    while (sequence.wantsByte()) {
        if (pos == end) {
            sequence.finish();
        } else if (sequence.feed(static_cast<unsigned char>(*pos))) {
            ++pos;
        }
    }
    return sequence;
}

STRING encodeUTF8(const STRING& text) {
    if (text.getCharset() == CHARSET_UTF8 || text.isEmpty()) return text;
    STRING result;
    result.setCharset(CHARSET_UTF8);
    result.appendText(text.c_str());
    return result;
}

STRING decodeUTF8(const STRING& text, bool* badCharacter) {
    const int charset = text.getCharset();
    if (text.isEmpty() || charset == CHARSET_ASCII || charset == CHARSET_OEM || charset == CHARSET_ANSI) return text;
    bool bad = false;
    const char* pos = text.c_str();
    const char* end = pos + strBufTextLength(text.getBuffer());
    // The decoded text is never longer than the UTF-8 text.
    STRING_BUFFER* buffer = strBufReserveFixed(nullptr, static_cast<int>(end - pos));
    if (buffer) {
        char* out = buffer->text();
        forEachUTF8Character(pos, end, [&](uint32_t code) {
            // A character 1252 lacks, like an invalid sequence, has no byte there.
            const unsigned char ansi = unicodeToAnsi(code);
            bad = bad || ansi == 0;
            *out++ = ansi != 0 ? static_cast<char>(ansi) : '?';
        });
        // The length becomes the bytes actually written, at most the reserved size.
        strBufSetLength(buffer, static_cast<int>(out - buffer->text()));
        buffer->charset = CHARSET_ANSI;
    }
    // The caller's flag is only ever set, never cleared, so it can collect results across calls.
    if (badCharacter && bad) *badCharacter = true;
    STRING result;
    result.attachBuffer(buffer);
    return result;
}

STRING STRING::convertCharset(int charset) const {
    const int own = getCharset();
    if (!buffer_ || own == charset) return *this;
    if (own == CHARSET_UTF8) {
        const STRING ansi = decodeUTF8(*this);
        // UTF-8 always passes through Windows-1252; another target is then reached from there.
        return charset == CHARSET_ANSI ? ansi : ansi.convertCharset(charset);
    }
    if (charset == CHARSET_UTF8) {
        if (own == CHARSET_OEM) return encodeUTF8(convertCharset(CHARSET_ANSI));
        return own == CHARSET_ANSI ? encodeUTF8(*this) : *this;
    }
    const bool oemToAnsiWanted = own == CHARSET_OEM && charset == CHARSET_ANSI;
    const bool ansiToOemWanted = own == CHARSET_ANSI && charset != CHARSET_ANSI;
    if (!oemToAnsiWanted && !ansiToOemWanted) return *this;
    STRING result;
    // The conversion runs in place on a copy, leaving the shared buffer untouched; when the copy
    // fails a result without buffer comes back.
    result.take(strBufCopy(nullptr, buffer_));
    if (!result.buffer_) return result;
    if (oemToAnsiWanted) {
        oemToAnsi(result.buffer_->text(), result.buffer_->length);
        result.buffer_->charset = CHARSET_ANSI;
    } else {
        ansiToOem(result.buffer_->text(), result.buffer_->length);
        result.buffer_->charset = CHARSET_OEM;
    }
    return result;
}

std::string STRING::toStdString() const {
    // OEM text is brought to Windows-1252 first, the input encodeUTF8 converts.
    const STRING utf8 = encodeUTF8(getCharset() == CHARSET_OEM ? convertCharset(CHARSET_ANSI) : *this);
    return std::string(utf8.c_str(), static_cast<size_t>(utf8.length()));
}

std::string STRING::toAnsiString() const {
    const STRING ansi = getCharset() == CHARSET_UTF8 ? decodeUTF8(*this) : convertCharset(CHARSET_ANSI);
    return std::string(ansi.c_str(), static_cast<size_t>(ansi.length()));
}

}  // namespace vok
