#pragma once
// Conversions between the character sets a STRING can be marked with:
// 7-bit, OEM (code page 850), Windows-1252 and UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>

#include "vok/STRING.h"

namespace vok {

// Windows-1252 byte to its code point; the five bytes 1252 leaves undefined map
// to the code point of the same value.
uint16_t ansiToUnicode(unsigned char byte) noexcept;
// Code point to its Windows-1252 byte; 0 when 1252 has no byte for it.
unsigned char unicodeToAnsi(uint32_t code) noexcept;

// The UTF-8 bytes of a code of 0x80 or above, packed first byte highest:
// 0xXXYY for two bytes, 0xXXYYZZ for three. 0 for code 0.
uint32_t encodeUTF8Char(uint16_t code) noexcept;
// Writes the bytes packed by encodeUTF8Char, highest first; returns how many.
int unpackUTF8Char(uint32_t packed, char* out) noexcept;
// Writes the UTF-8 bytes of any code point up to U+10FFFF (utf8Length of them); returns their end.
char* writeUTF8(uint32_t code, char* out) noexcept;
// Appends those bytes to the string.
void appendUTF8(std::string& out, uint32_t code);
// How many bytes that UTF-8 form has.
constexpr int utf8Length(uint32_t code) noexcept { return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4; }

// Windows-1252 text to UTF-8 (mark 4). A UTF-8 or empty string comes back shared.
STRING encodeUTF8(const STRING& text);
// UTF-8 text to Windows-1252 (mark 3). Strings marked 7-bit, OEM or Windows-1252,
// and empty ones, come back as they are. Characters 1252 lacks, and invalid
// sequences, become '?' and set badCharacter when it is given.
STRING decodeUTF8(const STRING& text, bool* badCharacter = nullptr);

// Decodes one UTF-8 sequence byte by byte, for readers that pull bytes from a
// stream. Start with the lead byte (0x80 or above); while wantsByte(), offer the
// next byte: feed() returns false when that byte does not belong to the sequence
// (it is not consumed and must be read again as the next character). Call
// finish() when the input ends early. A lone continuation byte, an invalid lead
// byte, an overlong form and a cut-off sequence are invalid: they never yield
// NUL or 7-bit characters.
class UTF8SequenceDecoder {
public:
    explicit UTF8SequenceDecoder(unsigned char lead) noexcept;
    bool wantsByte() const noexcept { return remaining_ > 0; }
    bool feed(unsigned char byte) noexcept;
    void finish() noexcept;

    bool isValid() const noexcept;
    // The code point; meaningful only when complete and valid.
    uint32_t code() const noexcept { return code_; }
    // The Windows-1252 byte, or '?' with badCharacter set for an invalid sequence
    // or a character 1252 lacks.
    char toAnsi(bool& badCharacter) const noexcept;

private:
    uint32_t code_ = 0;
    int length_ = 0;     // bytes the lead byte announces
    int remaining_ = 0;  // continuation bytes still wanted
    bool broken_ = false;
};

// Decodes the sequence starting at *pos (which must be below end and 0x80 or
// above); *pos moves past the bytes consumed.
UTF8SequenceDecoder decodeUTF8Sequence(const char*& pos, const char* end) noexcept;

// What forEachUTF8Character passes for an invalid sequence: above every code point, so that
// no code page has a byte for it.
inline constexpr uint32_t invalidUTF8 = 0xFFFFFFFFu;

// Calls each(code) for every character of the UTF-8 bytes from pos to end, in order: a 7-bit
// byte as itself, a sequence as its code point, an invalid sequence (as UTF8SequenceDecoder
// judges it) as invalidUTF8.
template <class Each>
void forEachUTF8Character(const char* pos, const char* end, Each each) {
    while (pos < end) {
        const auto byte = static_cast<unsigned char>(*pos);
        if (byte < 0x80) {
            ++pos;
            each(uint32_t{byte});
            continue;
        }
        const UTF8SequenceDecoder sequence = decodeUTF8Sequence(pos, end);
        each(sequence.isValid() ? sequence.code() : invalidUTF8);
    }
}

// The character a code page 850 byte stands for.
std::uint32_t oemToUnicode(unsigned char byte) noexcept;
// Code page 850 and Windows-1252 mapped onto each other byte by byte (reversible).
unsigned char oemToAnsiChar(unsigned char byte) noexcept;
unsigned char ansiToOemChar(unsigned char byte) noexcept;
void oemToAnsi(char* text, std::size_t n) noexcept;
void ansiToOem(char* text, std::size_t n) noexcept;

}  // namespace vok
