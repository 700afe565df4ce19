// vok::uSTRING: wide text from 8-bit and UTF-8 strings and back.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "vok/uSTRING.h"
#include "tests/vok/STRING_testing.h"

namespace {

using namespace vok;
using namespace vok::testing;

// Copies the length() code units of u without the terminating 0, so the cases compare plain
// vectors.
std::vector<uint16_t> units(const uSTRING& u) { return std::vector<uint16_t>(u.c_str(), u.c_str() + u.length()); }

// The charset mark decides the decoding. ANSI and OEM bytes follow Windows-1252, where 0x80 is
// U+20AC, and UTF-8 above U+FFFF becomes a surrogate pair, U+1F600 as D83D DE00. The overlong C0
// 80 and a lead byte C3 followed by 'a' each give one '?', and the byte after them is kept.
TEST(USTRING, AssignFromStrings) {
    struct Case {
        const char* text;
        int charset;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"abc", CHARSET_ASCII, {'a', 'b', 'c'}},
        {"\xE4\x80", CHARSET_ANSI, {0xE4, 0x20AC}},
        {"\x84", CHARSET_OEM, {0x201E}},  // OEM bytes are taken as Windows-1252 too
        {"\xC3\xA4\xE2\x82\xAC", CHARSET_UTF8, {0xE4, 0x20AC}},
        {"\xC4\x80", CHARSET_UTF8, {0x100}},
        {"\xF0\x9F\x98\x80!", CHARSET_UTF8, {0xD83D, 0xDE00, '!'}},  // beyond 16 bits: a surrogate pair
        {"\xC0\x80x", CHARSET_UTF8, {'?', 'x'}},
        {"\xC3"
         "a",
         CHARSET_UTF8,
         {'?', 'a'}},
        {"", CHARSET_ASCII, {}},
    };
    for (const Case& c : cases) {
        uSTRING u;
        u.assignSTRING(marked(c.text, c.charset));
        EXPECT_EQ(units(u), c.expected) << c.text;
        EXPECT_EQ(u.getCount(), c.expected.size() + 1) << c.text;  // the count includes the terminating 0
        EXPECT_EQ(u.c_str()[u.length()], 0);
    }
}

TEST(USTRING, AssignWide) {
    const uint16_t text[] = {'a', 0x100, 0};
    uSTRING u;
    u.assignWide(text);
    EXPECT_EQ(units(u), (std::vector<uint16_t>{'a', 0x100}));
    EXPECT_EQ(u.getCount(), 3u);
    // A null pointer leaves an empty string whose count is 1, the terminator alone.
    u.assignWide(nullptr);
    EXPECT_EQ(u.length(), 0);
    EXPECT_EQ(u.getCount(), 1u);
    EXPECT_EQ(uSTRING::empty().length(), 0);
    EXPECT_EQ(uSTRING::empty().c_str()[0], 0);
}

// toSTRING gives ANSI when every unit has a Windows-1252 byte (U+20AC becomes 0x80) and UTF-8
// otherwise; U+0100 and a surrogate pair force UTF-8.
TEST(USTRING, BackToStrings) {
    struct Case {
        std::vector<uint16_t> wide;
        const char* expected;
        int charset;
    } cases[] = {
        {{'a', 'b', 'c'}, "abc", CHARSET_ANSI},
        {{0xE4, 0x20AC}, "\xE4\x80", CHARSET_ANSI},
        {{'a', 0x100}, "a\xC4\x80", CHARSET_UTF8},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80", CHARSET_UTF8},
        {{0xD83D, 'x'}, "\xED\xA0\xBDx", CHARSET_UTF8},  // a lone surrogate keeps its code
        {{0x800, 0xFFF}, "\xE0\xA0\x80\xE0\xBF\xBF", CHARSET_UTF8},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> text = c.wide;
        text.push_back(0);
        uSTRING u;
        u.assignWide(text.data());
        const STRING s = u.toSTRING();
        EXPECT_EQ(bytes(s), c.expected);
        EXPECT_EQ(s.getCharset(), c.charset);
    }
    uSTRING u;
    u.assignSTRING(marked("abc\xE4", CHARSET_ANSI));
    // toUTF8 converts even text that would fit ANSI: U+00E4 becomes C3 A4.
    const STRING utf8 = u.toUTF8();
    EXPECT_EQ(bytes(utf8), "abc\xC3\xA4");
    EXPECT_EQ(utf8.getCharset(), CHARSET_UTF8);
}

// The round trips include U+0800 and U+FFFF, the edges of the three-byte range, and a four-byte
// character.
TEST(USTRING, Utf8RoundTrip) {
    const char* texts[] = {"plain", "\xC3\xA4\xE2\x82\xAC", "\xF0\x9F\x98\x80 smile", "\xE0\xA0\x80\xEF\xBF\xBF"};
    for (const char* text : texts) {
        uSTRING u;
        u.assignUTF8(marked(text, CHARSET_UTF8));
        EXPECT_EQ(bytes(u.toUTF8()), text);
    }
}

}  // namespace
