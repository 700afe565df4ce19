#pragma once
// The character-set marks of strings: which mark a text gets and which it keeps through each
// kind of change. Every rule is written here, once; the string methods and the readers that make
// marked text call these functions.
//
//   0 unknown       nothing said yet; a rule that needs a set reads the bytes: 7-bit or 1252
//   1 7-bit         every byte below 0x80, which every other set reads alike
//   2 OEM (code page 850), 3 Windows-1252, 4 UTF-8
//
// A C text (const char*) given to a string counts as Windows-1252. The string methods keep mark
// 1 true to the text.

#include <cstdint>
#include <cstring>

#include "vok/STRING_BUFFER.h"

namespace vok {

// True when every byte of the n bytes at text is below 0x80. Inline, and with
// overlapping loads instead of a byte loop, because appending short pieces to a
// 7-bit text runs this on every piece.
inline bool isSevenBit(const char* text, int n) noexcept {
    uint64_t seen = 0;
    if (n >= 8) {
        uint64_t word;
        for (int i = 0; i < n - 8; i += 8) {
            std::memcpy(&word, text + i, 8);
            seen |= word;
        }
        std::memcpy(&word, text + n - 8, 8);
        seen |= word;
    } else if (n >= 4) {
        uint32_t first, last;
        std::memcpy(&first, text, 4);
        std::memcpy(&last, text + n - 4, 4);
        seen = first | last;
    } else if (n > 0) {
        // One to three bytes: the first, the middle and the last cover them all.
        seen = static_cast<unsigned char>(text[0]) | static_cast<unsigned char>(text[n / 2]) |
               static_cast<unsigned char>(text[n - 1]);
    }
    return (seen & 0x8080808080808080u) == 0;
}

// Copies the n bytes at from to to, and tells whether every one of them is below 0x80. Up to 16
// bytes are moved as two overlapping words whose bits are tested on the way, the way appending
// short pieces wants it; longer texts are copied, then tested. Every byte is loaded before any
// is stored, so from may end where to begins.
inline bool copySevenBit(char* to, const char* from, int n) noexcept {
    if (n > 16) {
        std::memcpy(to, from, static_cast<size_t>(n));
        return isSevenBit(to, n);
    }
    const auto copyTwo = [&](auto word) {
        decltype(word) first, last;
        std::memcpy(&first, from, sizeof first);
        std::memcpy(&last, from + n - sizeof last, sizeof last);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + n - sizeof last, &last, sizeof last);
        return static_cast<uint64_t>(first | last);
    };
    uint64_t seen = 0;
    if (n >= 8) {
        seen = copyTwo(uint64_t{});
    } else if (n >= 4) {
        seen = copyTwo(uint32_t{});
    } else if (n >= 2) {
        seen = copyTwo(uint16_t{});
    } else if (n == 1) {
        seen = static_cast<unsigned char>(*from);
        *to = *from;
    }
    return (seen & 0x8080808080808080u) == 0;
}

// Text that arrives as bytes of a set: 7-bit when every byte is, else that set.
constexpr int markFor(bool sevenBit, int eightBitMark) noexcept { return sevenBit ? CHARSET_ASCII : eightBitMark; }
inline int markOfBytes(const char* text, int n, int eightBitMark) noexcept {
    return markFor(isSevenBit(text, n), eightBitMark);
}

// The mark the buffer's text has once detected: 0 becomes 1 or 3 by its bytes, other marks
// stay. An absent buffer counts as 7-bit.
int detectedCharset(const STRING_BUFFER* buffer) noexcept;

// After a change that may have put bytes of a C text in (assigning, inserting, replacing):
// unknown and 7-bit text is read anew by its bytes, every other mark stays.
inline int markAfterEdit(int mark, const char* text, int n) noexcept {
    return mark == CHARSET_UNKNOWN || mark == CHARSET_ASCII ? markOfBytes(text, n, CHARSET_ANSI) : mark;
}

// After appending the n bytes of a C text to text of that (detected) mark: 7-bit text stays
// 7-bit only while every appended byte is; other marks stay (UTF-8 text takes the piece in its
// UTF-8 form).
constexpr int markAfterAppending(int mark, bool pieceSevenBit) noexcept {
    return mark == CHARSET_ASCII && !pieceSevenBit ? CHARSET_ANSI : mark;
}
inline int markAfterAppending(int mark, const char* piece, int n) noexcept {
    return markAfterAppending(mark, mark != CHARSET_ASCII || isSevenBit(piece, n));
}

// Two texts of these (detected) marks joined: UTF-8 when either is, else 7-bit text takes the
// other's set, else the first text's set holds (the second's bytes are taken as they are).
constexpr int markOfJoin(int own, int theirs) noexcept {
    if (own == CHARSET_UTF8 || theirs == CHARSET_UTF8) return CHARSET_UTF8;
    return own == CHARSET_ASCII ? theirs : own;
}

// A part of a text (left, right, middle) and a text mapped to upper or lower case keep the
// whole's mark.
constexpr int markOfPart(int whole) noexcept { return whole; }

}  // namespace vok
