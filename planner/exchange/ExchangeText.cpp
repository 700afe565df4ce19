/*
 * Turns bytes that other programs wrote into UTF-8. utf8OfTextFile picks the decoding from a
 * leading byte-order mark. Without a mark, it tries UTF-8 first and falls back to Windows-1252 for
 * the whole text when any sequence is invalid. utf8OfCodePage serves dBASE texts, mapping each
 * byte through vok::ansiToUnicode, the built-in code page 437 table or vok::oemToUnicode.
 */
#include "planner/exchange/ExchangeText.h"

#include <array>
#include <cstdint>

#include "vok/charset.h"

namespace {

constexpr std::uint32_t replacementCharacter = 0xFFFD;

// The characters of the code page 437 bytes 0x80..0xFF.
constexpr std::array<std::uint16_t, 128> codePage437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// UTF-8 with every invalid sequence replaced; `clean` tells whether there was none.
std::string checkedUtf8(std::string_view bytes, bool& clean) {
    std::string out;
    out.reserve(bytes.size());
    clean = true;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p != end) {
        // ASCII bytes are copied directly. Other bytes go to vok's sequence decoder, and an
        // invalid sequence is written as U+FFFD and clears `clean`.
        if (static_cast<unsigned char>(*p) < 0x80) {
            out += *p++;
            continue;
        }
        const vok::UTF8SequenceDecoder sequence = vok::decodeUTF8Sequence(p, end);
        if (sequence.isValid()) {
            vok::appendUTF8(out, sequence.code());
        } else {
            clean = false;
            vok::appendUTF8(out, replacementCharacter);
        }
    }
    return out;
}

std::string utf8OfUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    auto unit = [&](std::size_t at) -> std::uint32_t {
        const auto first = static_cast<unsigned char>(bytes[at]), second = static_cast<unsigned char>(bytes[at + 1]);
        // Each code unit is two bytes, in the order the byte-order mark declared.
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        std::uint32_t code = unit(at);
        // A high surrogate followed by a low one makes one code point. For example, 0xD83D then
        // 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (code >= 0xD800 && code < 0xDC00 && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 &&
            unit(at + 2) < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
            at += 2;
        } else if (code >= 0xD800 && code < 0xE000) {
            code = replacementCharacter;
        }
        vok::appendUTF8(out, code);
    }
    // A trailing odd byte is no whole code unit and becomes one U+FFFD.
    if (bytes.size() % 2 != 0) vok::appendUTF8(out, replacementCharacter);
    return out;
}

}  // namespace

std::string utf8OfTextFile(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return utf8OfUtf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return utf8OfUtf16(bytes.substr(2), true);
    bool clean = true;
    // With a UTF-8 mark, invalid sequences stay replaced; there is no fallback to Windows-1252.
    if (bytes.starts_with("\xEF\xBB\xBF")) return checkedUtf8(bytes.substr(3), clean);
    std::string utf8 = checkedUtf8(bytes, clean);
    // Without a mark, a single invalid sequence means the bytes are read again, all of them as
    // Windows-1252.
    return clean ? utf8 : utf8OfWindows1252(bytes);
}

std::string utf8OfWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) vok::appendUTF8(out, vok::ansiToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8OfCodePage(std::string_view bytes, int codePage) {
    if (codePage == 1252) return utf8OfWindows1252(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x80 are the same in every code page. Code page 437 uses the table above,
        // and any other code page goes through vok::oemToUnicode.
        vok::appendUTF8(out, byte < 0x80 ? byte : codePage == 437 ? codePage437[byte - 0x80] : vok::oemToUnicode(byte));
    }
    return out;
}
