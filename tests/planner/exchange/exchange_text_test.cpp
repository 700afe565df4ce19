// Files other programs wrote, turned into UTF-8: which encoding a file is taken to be, and what
// becomes of bytes that do not decode.
#include <gtest/gtest.h>

#include <string>

#include "planner/exchange/ExchangeText.h"

// A UTF-8 mark (EF BB BF) is dropped and the rest is decoded with U+FFFD for broken sequences. FF
// FE or FE FF selects UTF-16 little- or big-endian, where surrogate pairs are joined and lone or
// cut units become U+FFFD. Without a mark, valid UTF-8 is kept and anything else is read as
// Windows-1252. So an encoded surrogate (ED A0 80) turns into three Windows-1252 characters, and
// NUL bytes pass through unchanged.
TEST(ExchangeText, AFileIsDecodedByItsMarkOrElseByWhetherItIsUtf8) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string bytes, utf8;
    } cases[] = {
        {"Windows-1252", "M\xfcller \x80 \x9c", "Müller € œ"},
        {"ASCII", "plain", "plain"},
        {"UTF-8", "M\xc3\xbcller \xce\xa9", "Müller Ω"},
        {"UTF-8 with mark", "\xef\xbb\xbfM\xc3\xbcller", "Müller"},
        {"a mark alone", "\xef\xbb\xbf", ""},
        {"UTF-8 with mark and a broken sequence",
         "\xef\xbb\xbf"
         "a\xc3z",
         "a\xef\xbf\xbdz"},
        {"a surrogate in UTF-8 is no UTF-8", "\xed\xa0\x80", "í\xc2\xa0€"},
        {"UTF-16 little-endian", "\xff\xfeM\0\xfc\0\xa9\x03"s, "MüΩ"},
        {"UTF-16 big-endian", "\xfe\xff\0M\0\xfc\x03\xa9"s, "MüΩ"},
        {"UTF-16 surrogate pair", "\xff\xfe\x3d\xd8\x00\xde"s, "\xf0\x9f\x98\x80"},
        {"UTF-16 lone surrogate",
         "\xff\xfe\x3d\xd8"
         "a\0"s,
         "\xef\xbf\xbd"
         "a"},
        {"UTF-16 cut inside a unit",
         "\xff\xfe"
         "a\0b"s,
         "a\xef\xbf\xbd"},
        {"NUL bytes of UTF-16 without a mark stay bytes", "a\0b"s, "a\0b"s},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8OfTextFile(c.bytes), c.utf8) << c.name;
}
