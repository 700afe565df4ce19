// Character-set conversions: the Windows-1252 table, the UTF-8 encoder and
// decoder, code page 850 and STRING::convertCharset.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "vok/charset.h"
#include "tests/vok/STRING_testing.h"

namespace {

using namespace vok;
using namespace vok::testing;

// Each pair is checked both ways, so a byte maps to its code and that code maps back to the byte;
// 0x81 and 0x9D map to the code point of the same number, while 0x80 maps to 0x20AC.
TEST(Windows1252, CodePointsBothWays) {
    struct Case {
        unsigned char byte;
        uint16_t code;
    } cases[] = {{'A', 'A'},     {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x9F, 0x0178},
                 {0x9D, 0x009D}, {0xA0, 0x00A0}, {0xE4, 0x00E4}, {0xFF, 0x00FF}, {0x83, 0x0192}};
    for (const Case& c : cases) {
        EXPECT_EQ(vok::ansiToUnicode(c.byte), c.code) << int(c.byte);
        EXPECT_EQ(vok::unicodeToAnsi(c.code), c.byte) << c.code;
    }
    // The round trip starts at byte 1, because 0 is also what unicodeToAnsi returns for a code
    // with no byte (see the loop below), so byte 0 cannot be told apart from a miss.
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(vok::unicodeToAnsi(vok::ansiToUnicode(static_cast<unsigned char>(b))), b) << b;
    // 0x0080 has no byte even though its number is below 0x100, because byte 0x80 is taken by
    // 0x20AC; 0x1F600 lies beyond 16 bits.
    const uint32_t missing[] = {0x0080, 0x0100, 0x2015, 0xFFFF, 0x1F600};
    for (uint32_t code : missing) EXPECT_EQ(vok::unicodeToAnsi(code), 0) << code;
}

TEST(Utf8Encoder, PackedBytesOfOneCode) {
    struct Case {
        uint16_t code;
        uint32_t packed;
        const char* bytes;
    } cases[] = {
        {0x0080, 0xC280, "\xC2\x80"},       {0x00E4, 0xC3A4, "\xC3\xA4"},       {0x07FF, 0xDFBF, "\xDF\xBF"},
        {0x0800, 0xE0A080, "\xE0\xA0\x80"}, {0x0FFF, 0xE0BFBF, "\xE0\xBF\xBF"}, {0x1000, 0xE18080, "\xE1\x80\x80"},
        {0x20AC, 0xE282AC, "\xE2\x82\xAC"}, {0xFFFF, 0xEFBFBF, "\xEF\xBF\xBF"},
    };
    for (const Case& c : cases) {
        // The packed form holds the UTF-8 bytes with the lead byte highest, for example 0x20AC
        // packs to 0xE282AC.
        EXPECT_EQ(vok::encodeUTF8Char(c.code), c.packed) << std::hex << c.code;
        char out[4] = {};
        // unpackUTF8Char writes the bytes lead first and returns how many it wrote, so 0xE282AC
        // gives E2 82 AC and 3.
        const int n = vok::unpackUTF8Char(c.packed, out);
        EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.bytes) << std::hex << c.code;
    }
    // Code 0 packs to 0 rather than to a one-byte sequence.
    EXPECT_EQ(vok::encodeUTF8Char(0), 0u);
}

// Strings marked ANSI, OEM or UNKNOWN are all read as Windows-1252: OEM byte 0x84 becomes E2 80
// 9E, the Windows-1252 reading of 0x84, and not the code page 850 letter ä.
TEST(Utf8Encoder, StringsTakenAsWindows1252) {
    struct Case {
        const char* text;
        int charset;
        const char* expected;
    } cases[] = {{"\x80", CHARSET_ANSI, "\xE2\x82\xAC"}, {"\xE4", CHARSET_ANSI, "\xC3\xA4"},
                 {"\x81", CHARSET_ANSI, "\xC2\x81"},     {"a\xE4z", CHARSET_UNKNOWN, "a\xC3\xA4z"},
                 {"\x84", CHARSET_OEM, "\xE2\x80\x9E"},  {"plain", CHARSET_ASCII, "plain"}};
    for (const Case& c : cases) {
        const STRING encoded = vok::encodeUTF8(marked(c.text, c.charset));
        EXPECT_EQ(bytes(encoded), c.expected) << c.text;
        EXPECT_EQ(encoded.getCharset(), CHARSET_UTF8);
    }
    // A string already marked UTF-8 comes back with the same buffer, unconverted.
    const STRING utf8 = marked("\xC3\xA4", CHARSET_UTF8);
    EXPECT_EQ(vok::encodeUTF8(utf8).getBuffer(), utf8.getBuffer());
    EXPECT_TRUE(vok::encodeUTF8(STRING()).isEmpty());
}

// Decoding into Windows-1252. Invalid forms never give NUL or 7-bit characters
// that were not written as such: they give '?' and raise the flag.
TEST(Utf8Decoder, IntoWindows1252) {
    struct Case {
        std::string utf8;
        std::string expected;
        bool bad;
    } cases[] = {
        {"\xC3\xA4", "\xE4", false},
        {"\xE2\x82\xAC", "\x80", false},
        {"a\xC5\xA0z", "a\x8Az", false},
        {"\xC4\x80", "?", true},  // U+0100 has no 1252 byte
        {"\xC3"
         "a",
         "?a", true},         // cut short by a 7-bit byte, which is kept
        {"\xC3", "?", true},  // cut short by the end
        {"\xE2\x82", "?", true},
        {"\xC0\x80", "?", true},      // overlong NUL
        {"\xC1\x81", "?", true},      // overlong 'A'
        {"\xE0\x80\xAF", "?", true},  // overlong '/'
        {"\x80", "?", true},          // lone continuation byte
        {"\xBF"
         "b",
         "?b", true},
        {"\xFF"
         "a",
         "?a", true},                     // never a valid lead byte
        {"\xC3\xC3\xA4", "?\xE4", true},  // a lead byte ends the sequence before it
        {"\xF0\x9F\x98\x80", "?", true},  // beyond 16 bits
        {"\xF0\x90\x81\x81", "?", true},  // U+10041 must not turn into 'A'
        {"\xED\xA0\x80", "?", true},      // encoded surrogate
    };
    for (const Case& c : cases) {
        bool bad = false;
        // The charset is set explicitly after fromUtf8, so each case is decoded as UTF-8 whatever
        // mark fromUtf8 gives.
        STRING input = STRING::fromUtf8(c.utf8);
        input.setCharset(CHARSET_UTF8);
        const STRING decoded = vok::decodeUTF8(input, &bad);
        EXPECT_EQ(bytes(decoded), c.expected) << c.utf8;
        EXPECT_EQ(bad, c.bad) << c.utf8;
        EXPECT_EQ(decoded.getCharset(), CHARSET_ANSI) << c.utf8;
    }
}

// Only strings marked ASCII, OEM or ANSI are left as they are; UNKNOWN is decoded like UTF-8, so
// C3 A4 becomes E4.
TEST(Utf8Decoder, StringsNotMarkedUtf8) {
    struct Case {
        int charset;
        bool decoded;
    } cases[] = {{CHARSET_ASCII, false},
                 {CHARSET_OEM, false},
                 {CHARSET_ANSI, false},
                 {CHARSET_UNKNOWN, true},
                 {CHARSET_UTF8, true}};
    for (const Case& c : cases) {
        const STRING s = marked("\xC3\xA4", c.charset);
        const STRING result = vok::decodeUTF8(s);
        if (c.decoded) {
            EXPECT_EQ(bytes(result), "\xE4") << c.charset;
            EXPECT_EQ(result.getCharset(), CHARSET_ANSI);
        } else {
            // A string that is not decoded keeps its buffer and its charset mark.
            EXPECT_EQ(result.getBuffer(), s.getBuffer()) << c.charset;
            EXPECT_EQ(result.getCharset(), c.charset);
        }
    }
    EXPECT_TRUE(vok::decodeUTF8(STRING()).isEmpty());
}

// The decoder takes the lead byte at construction and then one byte per feed; wantsByte says
// whether the sequence still expects more.
TEST(Utf8Decoder, ByteByByteForStreamReaders) {
    vok::UTF8SequenceDecoder euro(0xE2);
    EXPECT_TRUE(euro.feed(0x82));
    EXPECT_TRUE(euro.wantsByte());
    EXPECT_TRUE(euro.feed(0xAC));
    EXPECT_FALSE(euro.wantsByte());
    EXPECT_TRUE(euro.isValid());
    EXPECT_EQ(euro.code(), 0x20ACu);
    bool bad = false;
    EXPECT_EQ(euro.toAnsi(bad), '\x80');
    EXPECT_FALSE(bad);

    vok::UTF8SequenceDecoder cut(0xC3);
    // A 7-bit byte in place of a continuation ends the sequence and is refused, so the caller must
    // keep it for the next character.
    EXPECT_FALSE(cut.feed('a'));  // not consumed: the reader gives it back
    EXPECT_FALSE(cut.wantsByte());
    EXPECT_EQ(cut.toAnsi(bad), '?');
    EXPECT_TRUE(bad);

    vok::UTF8SequenceDecoder ended(0xE2);
    ended.feed(0x82);
    // finish ends a sequence that is still short, which then counts as invalid.
    ended.finish();
    EXPECT_FALSE(ended.wantsByte());
    EXPECT_FALSE(ended.isValid());

    vok::UTF8SequenceDecoder ff(0xFF);  // announces 8 bytes; takes at most 7 more
    int fed = 0;
    while (ff.wantsByte() && ff.feed(0x80)) ++fed;
    EXPECT_EQ(fed, 7);
    EXPECT_FALSE(ff.isValid());
}

// The code page 850 and Windows-1252 tables are checked to be inverse permutations: all 256 bytes
// survive the round trip in both directions.
TEST(CodePage850, ReversibleAndKnownLetters) {
    struct Case {
        unsigned char oem, ansi;
    } cases[] = {{0x84, 0xE4}, {0x8E, 0xC4}, {0x94, 0xF6}, {0x99, 0xD6}, {0x81, 0xFC}, {0x9A, 0xDC},
                 {0xE1, 0xDF}, {0x9F, 0x83}, {0xFF, 0xA0}, {0x9C, 0xA3}, {0xF5, 0xA7}, {'A', 'A'}};
    for (const Case& c : cases) {
        EXPECT_EQ(vok::oemToAnsiChar(c.oem), c.ansi) << int(c.oem);
        EXPECT_EQ(vok::ansiToOemChar(c.ansi), c.oem) << int(c.ansi);
    }
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(vok::ansiToOemChar(vok::oemToAnsiChar(byte)), byte) << b;
        EXPECT_EQ(vok::oemToAnsiChar(vok::ansiToOemChar(byte)), byte) << b;
    }
    char text[] =
        "Gr\x94\xE1"
        "e";
    // The length excludes the terminating NUL; the conversion works in place on the buffer.
    vok::oemToAnsi(text, sizeof text - 1);
    EXPECT_STREQ(text,
                 "Gr\xF6\xDF"
                 "e");
    vok::ansiToOem(text, sizeof text - 1);
    EXPECT_STREQ(text,
                 "Gr\x94\xE1"
                 "e");
}

// Asking for ASCII gives code page 850 bytes marked OEM; a source marked ASCII or UNKNOWN is not
// converted to UTF-8 and keeps its mark, unlike encodeUTF8, which reads UNKNOWN as Windows-1252.
TEST(ConvertCharset, EverySourceAndTarget) {
    struct Case {
        const char* text;
        int from, to;
        const char* expected;
        int charset;
    } cases[] = {
        {"\xC3\xA4", CHARSET_UTF8, CHARSET_ANSI, "\xE4", CHARSET_ANSI},
        {"\xC3\xA4", CHARSET_UTF8, CHARSET_OEM, "\x84", CHARSET_OEM},
        {"\xC3\xA4", CHARSET_UTF8, CHARSET_ASCII, "\x84", CHARSET_OEM},
        {"\x84", CHARSET_OEM, CHARSET_UTF8, "\xC3\xA4", CHARSET_UTF8},
        {"\xE4", CHARSET_ANSI, CHARSET_UTF8, "\xC3\xA4", CHARSET_UTF8},
        {"abc", CHARSET_ASCII, CHARSET_UTF8, "abc", CHARSET_ASCII},
        {"\xE4", CHARSET_UNKNOWN, CHARSET_UTF8, "\xE4", CHARSET_UNKNOWN},
        {"\x84", CHARSET_OEM, CHARSET_ANSI, "\xE4", CHARSET_ANSI},
        {"abc", CHARSET_ASCII, CHARSET_ANSI, "abc", CHARSET_ASCII},
        {"\xE4", CHARSET_ANSI, CHARSET_OEM, "\x84", CHARSET_OEM},
        {"\xE4", CHARSET_ANSI, CHARSET_ASCII, "\x84", CHARSET_OEM},
        {"\x84", CHARSET_OEM, CHARSET_ASCII, "\x84", CHARSET_OEM},
        {"\xE4", CHARSET_ANSI, CHARSET_ANSI, "\xE4", CHARSET_ANSI},
    };
    for (const Case& c : cases) {
        const STRING source = marked(c.text, c.from);
        // convertCharset returns a new string, and the check below requires the source's bytes to
        // stay unchanged.
        const STRING converted = source.convertCharset(c.to);
        EXPECT_EQ(bytes(converted), c.expected) << c.from << " -> " << c.to;
        EXPECT_EQ(converted.getCharset(), c.charset) << c.from << " -> " << c.to;
        EXPECT_EQ(bytes(source), c.text);
    }
    const STRING ascii("abc");
    // A string built from a plain literal already converts to UTF-8 with its own buffer, so no
    // conversion takes place.
    EXPECT_EQ(ascii.convertCharset(CHARSET_UTF8).getBuffer(), ascii.getBuffer());
    EXPECT_TRUE(STRING().convertCharset(CHARSET_UTF8).isEmpty());
}

}  // namespace
