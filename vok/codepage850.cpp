// Code page 850 against Windows-1252: a reversible byte-for-byte mapping.
//
// Every code page 850 character that Windows-1252 also has maps to that byte.
// The rest (box drawing, blocks, dotless i, double low line) are paired in
// ascending order with the 1252 bytes left over in 0x80..0x9F, so text survives
// a round trip through either code page unchanged.
#include <array>
#include <cstddef>

#include "vok/charset.h"
#include "vok/charset_windows1252.h"

namespace vok {

namespace {

// Code points of the code page 850 bytes 0x80..0xFF.
constexpr std::array<uint16_t, 128> kCodePage850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

using HighHalf = std::array<unsigned char, 128>;

constexpr HighHalf makeOemToAnsi() {
    HighHalf map{};
    std::array<bool, 128> ansiTaken{};
    std::array<bool, 128> oemMapped{};
    for (int oem = 0; oem < 128; ++oem) {
        for (int ansi = 0; ansi < 128; ++ansi) {
            if (windows1252ToUnicode(static_cast<unsigned char>(0x80 + ansi)) != kCodePage850[oem]) continue;
            map[oem] = static_cast<unsigned char>(0x80 + ansi);
            ansiTaken[ansi] = oemMapped[oem] = true;
        }
    }
    int ansi = 0;
    for (int oem = 0; oem < 128; ++oem) {
        if (oemMapped[oem]) continue;
        while (ansiTaken[ansi]) ++ansi;
        map[oem] = static_cast<unsigned char>(0x80 + ansi);
        ansiTaken[ansi] = true;
    }
    return map;
}

constexpr HighHalf kOemToAnsi = makeOemToAnsi();

// The inverse; a byte reached twice or never fails the build.
constexpr HighHalf makeAnsiToOem() {
    HighHalf map{};
    std::array<bool, 128> reached{};
    for (int oem = 0; oem < 128; ++oem) {
        const int ansi = kOemToAnsi[oem] - 0x80;
        if (reached[ansi]) throw "mapping is not reversible";
        reached[ansi] = true;
        map[ansi] = static_cast<unsigned char>(0x80 + oem);
    }
    return map;
}

constexpr HighHalf kAnsiToOem = makeAnsiToOem();

}  // namespace

std::uint32_t oemToUnicode(unsigned char byte) noexcept { return byte < 0x80 ? byte : kCodePage850[byte - 0x80]; }

unsigned char oemToAnsiChar(unsigned char byte) noexcept { return byte < 0x80 ? byte : kOemToAnsi[byte - 0x80]; }

unsigned char ansiToOemChar(unsigned char byte) noexcept { return byte < 0x80 ? byte : kAnsiToOem[byte - 0x80]; }

void oemToAnsi(char* text, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(oemToAnsiChar(static_cast<unsigned char>(text[i])));
}

void ansiToOem(char* text, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(ansiToOemChar(static_cast<unsigned char>(text[i])));
}

}  // namespace vok
