#include "planner/exchange/ExchangeText.h"

#include <cstdint>

#include "vok/charset.h"

namespace {

constexpr std::uint32_t replacementCharacter = 0xFFFD;

// UTF-8 with every invalid sequence replaced; `clean` tells whether there was none.
std::string checkedUtf8(std::string_view bytes, bool& clean) {
    std::string out;
    out.reserve(bytes.size());
    clean = true;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p != end) {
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
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        std::uint32_t code = unit(at);
        if (code >= 0xD800 && code < 0xDC00 && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 &&
            unit(at + 2) < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
            at += 2;
        } else if (code >= 0xD800 && code < 0xE000) {
            code = replacementCharacter;
        }
        vok::appendUTF8(out, code);
    }
    if (bytes.size() % 2 != 0) vok::appendUTF8(out, replacementCharacter);
    return out;
}

}  // namespace

std::string utf8OfTextFile(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return utf8OfUtf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return utf8OfUtf16(bytes.substr(2), true);
    bool clean = true;
    if (bytes.starts_with("\xEF\xBB\xBF")) return checkedUtf8(bytes.substr(3), clean);
    std::string utf8 = checkedUtf8(bytes, clean);
    return clean ? utf8 : utf8OfWindows1252(bytes);
}

std::string utf8OfWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) vok::appendUTF8(out, vok::ansiToUnicode(static_cast<unsigned char>(c)));
    return out;
}
