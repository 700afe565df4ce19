// Text of different character sets used together: UTF-8 parts keep their mark and whole
// characters, and appending, case mapping, comparing and searching give the same result
// whatever set each side is marked with.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "vok/STRING.h"
#include "vok/T_STRING.h"
#include "vok/charset.h"
#include "tests/vok/STRING_testing.h"

namespace {

using namespace vok;
using namespace vok::testing;

// One Windows-1252 text in each form a string may hold it: 7-bit (when it is), unknown,
// Windows-1252 and UTF-8.
std::vector<STRING> forms(const char* ansi) {
    // The forms differ only in mark and, for the UTF-8 one, in byte encoding, so they all stand
    // for the same characters and a test can expect one result from every form. The first two hold
    // identical bytes; only their marks tell them apart.
    std::vector<STRING> result{marked(ansi, CHARSET_UNKNOWN), marked(ansi, CHARSET_ANSI),
                               encodeUTF8(marked(ansi, CHARSET_ANSI))};
    // Only texts the plain constructor detects as 7-bit get a fourth, ASCII-marked form. Of the
    // eight texts, "Zahl", "abc" and "z" get four forms and the rest get three, because a byte of
    // 0x80 or above makes the detected mark Windows-1252.
    if (STRING(ansi).getCharset() == CHARSET_ASCII) result.push_back(marked(ansi, CHARSET_ASCII));
    return result;
}

// Reduces a comparison result to -1, 0 or 1 so that results from different comparison paths can be
// checked for the same order whatever their size; e.g. sign(-7) is -1 and sign(0) is 0.
int sign(int value) { return (value > 0) - (value < 0); }

// Literals are split after "\xDF" because "\xDFe" would be read as one longer hex escape. The
// second and third texts differ only in letter case, and the high bytes sit at the start, in the
// middle or nowhere, so the nested pair loops mix 7-bit and 8-bit sides.
const char* const kTexts[] = {
    "Gr\xFC\xDF"
    "e",
    "\xC4rger",
    "\xE4RGER",
    "\x80uro",
    "Zahl",
    "abc",
    "Stra\xDF"
    "e",
    "z"};

// Every ordered pair of the eight texts is joined in every pair of forms, up to 8*8*4*4 = 1024
// joins, and each must render through toStdString exactly like the two plainly constructed texts
// rendered separately.
TEST(MixedCharsets, AppendingKeepsEveryCharacter) {
    for (const char* left : kTexts) {
        for (const char* right : kTexts) {
            // The expectation is built from plain strings with detected marks, so it does not
            // depend on forms().
            const std::string expected = STRING(left).toStdString() + STRING(right).toStdString();
            for (const STRING& a : forms(left)) {
                for (const STRING& b : forms(right)) {
                    EXPECT_EQ((a + b).toStdString(), expected)
                        << a.getCharset() << "+" << b.getCharset() << " " << expected;
                    // A part appended back onto its kind of text comes out once encoded.
                    EXPECT_EQ((b + a.leftString(2) + a.subString(2, INT_MAX)).toStdString(),
                              STRING(right).toStdString() + STRING(left).toStdString());
                }
            }
        }
    }
}

// The plain-string mappings are the reference. Each form must map to the same characters and must
// keep the mark it had.
TEST(MixedCharsets, CaseMappingWorksOnWholeCharacters) {
    for (const char* text : kTexts) {
        STRING upper(text);
        upper.toUpper();
        STRING lower(text);
        lower.toLower();
        // Taken by value so that each form is mapped on its own copy.
        for (STRING s : forms(text)) {
            // Recorded before mapping so the mark can be checked afterwards for being unchanged.
            const int charset = s.getCharset();
            s.toUpper();
            EXPECT_EQ(s.toStdString(), upper.toStdString()) << charset;
            EXPECT_EQ(s.getCharset(), charset);
            // Lowering the already uppered string must give the same text as lowering the
            // original, in every mark.
            s.toLower();
            EXPECT_EQ(s.toStdString(), lower.toStdString()) << charset;
            // The part of a UTF-8 text is still UTF-8: mapping it keeps its sequences.
            STRING part = s.rightString(3);
            part.toUpper();
            EXPECT_TRUE(upper.toStdString().ends_with(part.toStdString())) << charset << " " << part.toStdString();
        }
    }
}

TEST(MixedCharsets, ComparisonIsTheSameWhateverTheMarks) {
    for (const char* left : kTexts) {
        for (const char* right : kTexts) {
            // Signs from plain strings are the reference for every pair of forms. The CI_STRING
            // result is the case-insensitive one.
            const int expected = sign(STRING(left).compare(STRING(right)));
            const int expectedIgnoringCase = sign(CI_STRING(left).compare(STRING(right)));
            for (const STRING& a : forms(left)) {
                for (const STRING& b : forms(right)) {
                    EXPECT_EQ(sign(a.compare(b)), expected)
                        << a.getCharset() << "/" << b.getCharset() << " " << left << " " << right;
                    EXPECT_EQ(sign(CI_STRING(a).compare(b)), expectedIgnoringCase)
                        << a.getCharset() << "/" << b.getCharset() << " " << left << " " << right;
                    // A C text is Windows-1252, also against UTF-8 text.
                    EXPECT_EQ(sign(CI_STRING(a).compareText(right)), expectedIgnoringCase) << a.getCharset();
                }
            }
        }
    }
    // Characters outside Windows-1252 order after all of them and among themselves by code.
    const STRING zhe = STRING::fromUtf8("\xD0\x96");       // Ж
    const STRING zheSmall = STRING::fromUtf8("\xD0\xB6");  // ж
    // Even the byte 0xFF, the highest single byte, orders before a character that has no
    // Windows-1252 byte.
    EXPECT_LT(STRING("\xFF").compare(zhe), 0);
    EXPECT_LT(zhe.compare(zheSmall), 0);
    // A two-byte UTF-8 letter orders by the collation of its 8-bit form: after 'Z' as a small
    // letter, yet before 'b', consistent with the CollationOrder table.
    EXPECT_GT(STRING::fromUtf8("\xC3\xA4").compare(STRING::fromUtf8("Z")), 0) << "small letters after capitals";
    EXPECT_LT(STRING::fromUtf8("\xC3\xA4").compare(STRING::fromUtf8("b")), 0) << "\xE4 sorts with the a's";
}

// Each form of the sentence is searched for each form of the word, so all mark combinations of
// text and pattern are covered.
TEST(MixedCharsets, SearchFindsAPatternOfAnyMark) {
    for (const STRING& text : forms("Gr\xFC\xDF"
                                    "e an \xC4rger")) {
        for (const STRING& pattern : forms("\xC4rger")) {
            const int at = text.searchText(pattern);
            ASSERT_GE(at, 0) << text.getCharset() << "/" << pattern.getCharset();
            // The pattern is the sentence's last word, so the part from the found byte position to
            // the end must render the same as the pattern. Rendering both sides through
            // toStdString makes the check independent of marks.
            EXPECT_EQ(text.subString(at, INT_MAX).toStdString(), pattern.toStdString());
        }
        // A plain C text pattern is taken as Windows-1252 and must be found in every form,
        // including UTF-8.
        EXPECT_EQ(text.searchText("\xC4rger") >= 0, true) << text.getCharset();
        // The expected tail is the UTF-8 rendering because toStdString renders it, whatever the
        // form. In the UTF-8 form searchChar must return the start of that character's two-byte
        // sequence.
        EXPECT_EQ(text.subString(text.searchChar('\xDF'), INT_MAX).toStdString(),
                  "\xC3\x9F"
                  "e an \xC3\x84rger");
        EXPECT_TRUE(text.beginsWith("Gr\xFC"));
        EXPECT_TRUE(text.beginsWithIgnoreCase("GR\xDC\xDF"));
        EXPECT_TRUE(text.endsWithIgnoreCase("\xE4RGER"));
        // A pattern longer than the text's tail must not match, even when ignoring case.
        EXPECT_FALSE(text.endsWithIgnoreCase("\xE4RGERN"));
    }
    // A character Windows-1252 lacks is not found in Windows-1252 text, not even as '?'.
    EXPECT_EQ(STRING("a?b").searchText(STRING::fromUtf8("\xD0\x96")), -1);
}

TEST(MixedCharsets, Utf8CutsFallBackToTheCharacterStart) {
    const STRING s = STRING::fromUtf8(
        "a\xE2\x82\xAC"
        "b");  // a€b: € is bytes 1 to 3
    // Each part cuts inside the three bytes of €, and both ends fall back to a character start.
    // leftString(2) ends at byte 1, giving "a". rightString(2) starts at byte 3, moved to 1,
    // giving four bytes. subString(3, 1) spans bytes 1 to 3. subString(1, 1) ends at byte 2, which
    // moves back to 1, leaving nothing.
    struct Case {
        STRING part;
        const char* expected;
    } cases[] = {
        {s.leftString(2), "a"},
        {s.leftString(4), "a\xE2\x82\xAC"},
        {s.rightString(2),
         "\xE2\x82\xAC"
         "b"},
        {s.subString(2, 2), "\xE2\x82\xAC"},
        {s.subString(3, 1), "\xE2\x82\xAC"},
        {s.subString(1, 1), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bytes(c.part), c.expected);
        // An empty part is skipped because its mark is not checked.
        if (!c.part.isEmpty()) {
            EXPECT_EQ(c.part.getCharset(), CHARSET_UTF8) << c.expected;
        }
    }
    STRING edited = s;
    edited.deleteRange(2, 1);  // inside €: from its start to its start, nothing
    EXPECT_EQ(bytes(edited), bytes(s));
    // Start 2 falls back to byte 1, and 2 + 3 reaches byte 5, the end, so bytes 1 to 4 are
    // removed.
    edited.deleteRange(2, 3);  // from inside € to the end
    EXPECT_EQ(bytes(edited), "a");
    edited = s;
    // Cutting two bytes would end inside €, so only the byte before it is removed.
    edited.cutLeft(2);
    EXPECT_EQ(bytes(edited),
              "\xE2\x82\xAC"
              "b");
    edited = s;
    // Position 3 lies inside €, so the insertion moves to byte 1. The one Windows-1252 byte
    // becomes two UTF-8 bytes.
    edited.insertText(3, "\xE4");  // ä inserted before €, as UTF-8
    EXPECT_EQ(bytes(edited),
              "a\xC3\xA4\xE2\x82\xAC"
              "b");
    // Both inserted copies of the byte are converted, giving four bytes at the front.
    edited.insertChar(0, '\xFC', 2);
    EXPECT_EQ(bytes(edited),
              "\xC3\xBC\xC3\xBC"
              "a\xC3\xA4\xE2\x82\xAC"
              "b");
    edited = s;
    // The start moves back to byte 1 and the end stays at byte 4, which is already a character
    // start. The replacement C text is converted to two UTF-8 bytes.
    edited.replaceRange(2, 2, "\xDF");  // from inside € to its end: the whole € replaced
    EXPECT_EQ(bytes(edited),
              "a\xC3\x9F"
              "b");
    edited = s;
    // The width counts the three dots, so a width of 4 leaves one byte of text, and that cut falls
    // exactly before €.
    edited.padOrCut(4, true);
    EXPECT_EQ(bytes(edited), "a...");
    edited = STRING::fromUtf8("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
    // A width of 5 leaves two bytes of text, which end inside the first €. The cut falls back to
    // byte 0, so only the dots remain, three bytes in all.
    edited.padOrCut(5, false);
    EXPECT_EQ(bytes(edited), "...");
    // Tokens of UTF-8 text are UTF-8.
    T_STRING line(STRING::fromUtf8("\xC3\x84;\xD0\x96"));
    // getNextToken then continues after the token that getFirstToken returned, so the calls must
    // come in this order.
    const T_STRING first = line.getFirstToken(";");
    EXPECT_EQ(first.getCharset(), CHARSET_UTF8);
    EXPECT_EQ(line.getNextToken().toStdString(), "\xD0\x96");
}

// toAnsiString gives Windows-1252 bytes. 7-bit and Windows-1252 text stay as they are, UTF-8 is
// converted back, a character with no Windows-1252 byte becomes '?', and OEM bytes are converted.
TEST(MixedCharsets, AnsiStringHoldsTheSameCharactersInWindows1252) {
    const struct {
        STRING text;
        std::string ansi;
    } cases[] = {
        {STRING(), ""},
        {STRING("plain"), "plain"},
        {STRING("Gr\xFC\xDF"
                "e \x80"),
         "Gr\xFC\xDF"
         "e \x80"},
        {STRING::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                          "e \xE2\x82\xAC"),
         "Gr\xFC\xDF"
         "e \x80"},
        {STRING::fromUtf8("\xD0\x96!"), "?!"},
        {marked("\x81", CHARSET_OEM), "\xFC"},  // code page 850: ü
    };
    for (const auto& c : cases) EXPECT_EQ(c.text.toAnsiString(), c.ansi) << c.text.toStdString();
}

// Every int argument at the ends of its range: no overflow (the sanitizer build checks),
// positions clipped, impossible sizes empty the string.
TEST(StringLimits, IntegerArgumentsAtTheirExtremes) {
    // Both strings hold "is" at 2 and 5 and their first 's' at 3, so the expected positions hold
    // for both. The UTF-8 one is 11 bytes long.
    for (const STRING& s : {STRING("this is it"), STRING::fromUtf8("this is \xE2\x82\xAC")}) {
        const std::string all = bytes(s);
        // Every positive n lies beyond both lengths and every negative n before position 0, so
        // each call exercises clipping at one end.
        for (const int n : {INT_MIN, INT_MIN + 1, -1, INT_MAX - 1, INT_MAX}) {
            const bool big = n > 0;
            EXPECT_EQ(bytes(s.leftString(n)), big ? all : "");
            EXPECT_EQ(bytes(s.rightString(n)), big ? all : "");
            // A negative start clips to 0 and keeps all. A big start plus INT_MAX would exceed
            // INT_MAX if summed, which the sanitizer build would report.
            EXPECT_EQ(bytes(s.subString(n, INT_MAX)), big ? "" : all);
            EXPECT_EQ(bytes(s.subString(0, n)), big ? all : "");
            // This argument form searches backward: from a start clipped to the end it finds the
            // later "is" at 5, and from below 0 it finds nothing, as StringSearch also shows with
            // a start at the length.
            EXPECT_EQ(s.searchText("is", n, false, true, false), big ? 5 : -1);
            // Forward search from beyond the end finds nothing. From below 0 the start clips to 0
            // and the first "is", inside "this", is found at 2.
            EXPECT_EQ(s.searchText("is", n), big ? -1 : 2);
            EXPECT_EQ(s.searchChar('s', n), big ? -1 : 3);
            EXPECT_EQ(s.elementAt(n), '\0');
            STRING edited = s;
            // A start beyond the end deletes nothing. A negative start clips to 0, and the rest of
            // the text goes.
            edited.deleteRange(n, INT_MAX);
            EXPECT_EQ(bytes(edited), big ? all : "");
            edited = s;
            edited.deleteRange(0, n);
            EXPECT_EQ(bytes(edited), big ? "" : all);
            edited = s;
            edited.cutLeft(n);
            EXPECT_EQ(bytes(edited), big ? "" : all);
            edited = s;
            // The position clips to an end: a big n appends and a negative n prepends.
            edited.insertText(n, "x");
            EXPECT_EQ(bytes(edited), big ? all + "x" : "x" + all);
            edited = s;
            // A negative start with a negative length replaces nothing at 0, so "y" is prepended.
            edited.replaceRange(n, n, "y");
            EXPECT_EQ(bytes(edited), big ? all + "y" : "y" + all);
            edited = s;
            edited.padOrCut(n, true);
            EXPECT_TRUE(edited.isEmpty()) << "an impossible width empties, a width below 0 cuts to nothing";
            edited = s;
            // A big count is an impossible size and empties the string, as StringFailure shows. A
            // negative count inserts nothing.
            edited.insertChar(0, 'z', n);
            EXPECT_EQ(bytes(edited), big ? "" : all);
            edited = s;
            edited.appendChar('z', n);
            EXPECT_EQ(bytes(edited), big ? "" : all);
            edited = s;
            edited.reserveFixed(n);
            EXPECT_EQ(bytes(edited), "") << "below 0 reserves nothing, beyond the limit fails";
            STRING assigned;
            assigned.assignChar('q', n);
            EXPECT_TRUE(assigned.isEmpty());
            // Like assignText's own cases: a length beyond the text stops at its NUL, and a
            // negative length takes the whole C text.
            assigned.assignText("abc", n);
            EXPECT_EQ(bytes(assigned), "abc");
        }
    }
}

}  // namespace
