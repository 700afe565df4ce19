// vok::STRING and vok::CI_STRING: sharing, assignment, character-set marks when
// appending, comparison, access and the methods over the buffer primitives.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "vok/DynamicVar.h"
#include "vok/STRING.h"
#include "tests/vok/STRING_testing.h"

namespace {

using namespace vok;
using namespace vok::testing;

// Copy and assignment share one buffer, and whichever side changes first gets its own buffer, so
// the other keeps its text.
TEST(StringSharing, CopiesShareUntilTheFirstChange) {
    STRING original("shared text");
    STRING copy(original);
    // Equal buffer pointers show that the copy shares rather than duplicates the bytes.
    EXPECT_EQ(copy.getBuffer(), original.getBuffer());
    // The copy must take its own buffer before appending; otherwise the original would also end in
    // "!".
    copy.appendText("!");
    EXPECT_NE(copy.getBuffer(), original.getBuffer());
    EXPECT_EQ(bytes(original), "shared text");
    EXPECT_EQ(bytes(copy), "shared text!");

    STRING assigned;
    assigned = original;
    assigned.toUpper();
    EXPECT_EQ(bytes(original), "shared text");
    EXPECT_EQ(bytes(assigned), "SHARED TEXT");

    STRING moved(std::move(assigned));
    // Moving leaves the source empty.
    EXPECT_TRUE(assigned.isEmpty());  // NOLINT: a moved-from string is empty
    EXPECT_EQ(bytes(moved), "SHARED TEXT");
}

TEST(StringSharing, EditingMethodsLeaveCopiesAlone) {
    // The leading and trailing spaces and the newline give every edit below something to change.
    const STRING original("  a\nb  ");
    struct Case {
        void (*edit)(STRING&);
        const char* expected;
    } cases[] = {
        {[](STRING& s) { s.trim(); }, "a\nb"},
        {[](STRING& s) { s.convertNewlines(vok::NEWLINE_CRLF); }, "  a\r\nb  "},
        {[](STRING& s) { s.padOrCut(4, true); }, " ..."},
        {[](STRING& s) { s.cutLeft(2); }, "a\nb  "},
        {[](STRING& s) { s.insertText(2, "x"); }, "  xa\nb  "},
        {[](STRING& s) { s.replaceChar(' ', '_'); }, "__a\nb__"},
        {[](STRING& s) { s.stripTrailingChar(' '); }, "  a\nb"},
        {[](STRING& s) { s.deleteRange(0, 3); }, "\nb  "},
        {[](STRING& s) { s.replaceRange(2, 1, "AA"); }, "  AA\nb  "},
    };
    // Each copy starts out sharing the original's buffer, so every edit must take a new buffer
    // before writing.
    for (const Case& c : cases) {
        STRING copy(original);
        c.edit(copy);
        EXPECT_EQ(bytes(copy), c.expected);
        EXPECT_EQ(bytes(original), "  a\nb  ");
    }
}

TEST(StringAssign, OwnTextPointersAndLengths) {
    STRING s("hello world");
    const vok::STRING_BUFFER* before = s.getBuffer();
    // Assigning the string its own text leaves its buffer in place.
    s.assignText(s.c_str());
    EXPECT_EQ(s.getBuffer(), before);
    EXPECT_EQ(bytes(s), "hello world");
    // The source lies 6 bytes inside the destination buffer, and the result shows the overlapping
    // bytes arrive intact.
    s.assignText(s.c_str() + 6);  // a tail of the own text
    EXPECT_EQ(bytes(s), "world");
    s = s.c_str() + 1;
    EXPECT_EQ(bytes(s), "orld");

    struct Case {
        const char* text;
        int length;
        const char* expected;
    } cases[] = {
        {"abcdef", -1, "abcdef"}, {"abcdef", 3, "abc"}, {"abcdef", 0, ""}, {"abc", 10, "abc"}, {nullptr, 3, ""}};
    for (const Case& c : cases) {
        STRING t("old");
        t.assignText(c.text, c.length);
        EXPECT_EQ(bytes(t), c.expected) << c.length;
    }
}

// assignChar detects the mark from the byte: 7-bit gives ASCII and a high byte gives Windows-1252.
// A NUL byte or a count of 0 leaves an empty string with an unknown mark.
TEST(StringAssign, CharsAndDetectedMarks) {
    struct Case {
        char c;
        int n;
        const char* expected;
        int charset;
    } cases[] = {{'x', 3, "xxx", CHARSET_ASCII},
                 {'\xE4', 2, "\xE4\xE4", CHARSET_ANSI},
                 {'\0', 3, "", CHARSET_UNKNOWN},
                 {'x', 0, "", CHARSET_UNKNOWN}};
    for (const Case& c : cases) {
        STRING s("old");
        s.assignChar(c.c, c.n);
        EXPECT_EQ(bytes(s), c.expected);
        EXPECT_EQ(s.getCharset(), c.charset);
    }
    EXPECT_EQ(STRING("plain").getCharset(), CHARSET_ASCII);
    EXPECT_EQ(STRING("gr\xFC\xDF").getCharset(), CHARSET_ANSI);
}

TEST(StringAssign, BytesWriteOverOnlyAnUnsharedBufferWithRoom) {
    // At 37 bytes the new text fits the 44-byte previous text but not "ab".
    const std::string kNew = "a new \xE4 text, more than 32 bytes long";
    // What the string held before; `reused` says whether its buffer may be written over.
    struct Case {
        const char* name;
        STRING (*before)();
        bool keepCopy;
        bool reused;
    } cases[] = {
        {"empty", [] { return STRING(); }, false, false},
        {"roomy", [] { return STRING("a previous text even longer than the new one"); }, false, true},
        {"too small", [] { return STRING("ab"); }, false, false},
        {"shared", [] { return STRING("a previous text even longer than the new one"); }, true, false},
        {"fixed size",
         [] {
             STRING s("a previous text even longer than the new one");
             s.reserveFixed(64);
             return s;
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        STRING s = c.before();
        // Only with keepCopy does copy share s's buffer; otherwise it is an unrelated empty
        // string.
        const STRING copy = c.keepCopy ? s : STRING();
        const std::string copyText = bytes(copy);
        const vok::STRING_BUFFER* old = s.getBuffer();
        s.assignBytes(kNew.data(), static_cast<int>(kNew.size()), CHARSET_ANSI);
        EXPECT_EQ(bytes(s), kNew);
        EXPECT_EQ(s.getCharset(), CHARSET_ANSI);
        EXPECT_EQ(s.getBuffer() == old, c.reused);
        EXPECT_EQ(bytes(copy), copyText);  // a sharer never sees the new text
        if (!c.reused) {
            // A newly made buffer never carries over the fixed minimum that reserveFixed set on
            // the old one.
            EXPECT_EQ(s.getBuffer()->fixedMinimum, 0u);
        }

        // Zero bytes release the buffer, even with a non-null pointer.
        s.assignBytes("x", 0, CHARSET_ASCII);
        EXPECT_EQ(s.getBuffer(), nullptr);  // no bytes: empty, as a fresh string
    }
}

TEST(StringAssign, DynamicVarText) {
    STRING s("old");
    // A DynamicVar holding an int is assigned as its decimal text.
    s.assignDynamicVar(vok::DynamicVar(42));
    EXPECT_EQ(bytes(s), "42");
    s.assignDynamicVar(vok::DynamicVar("text"));
    EXPECT_EQ(bytes(s), "text");
}

TEST(StringAppend, ToItselfDoubles) {
    // 31 bytes, so appending itself gives 62.
    STRING s("abcdefghijklmnopqrstuvwxyz01234");  // the doubled text needs a new allocation
    s.append(s);
    EXPECT_EQ(bytes(s), "abcdefghijklmnopqrstuvwxyz01234abcdefghijklmnopqrstuvwxyz01234");
    // The source pointer is the string's own text, which appending may move. 62 bytes double to
    // 124.
    s.appendText(s.c_str());
    EXPECT_EQ(s.length(), 124);
    EXPECT_EQ(bytes(s).substr(62), bytes(s).substr(0, 62));
    // 124 bytes double to 248 through the operator.
    s += s;
    EXPECT_EQ(s.length(), 248);
}

TEST(StringAppend, OwnUtf8TextAppendedToItself) {
    STRING s = marked("\xC3\xA4 and more text to outgrow the first buffer", CHARSET_UTF8);
    const std::string before = bytes(s);
    s.appendText(s.c_str());  // taken as Windows-1252: each byte re-encoded
    EXPECT_EQ(s.getCharset(), CHARSET_UTF8);
    // Each of the first two bytes turns into two bytes, and the 7-bit rest is copied unchanged,
    // which gives before.substr(2).
    EXPECT_EQ(bytes(s), before + "\xC3\x83\xC2\xA4" + before.substr(2));
}

// The mark rules of appending one string to another, own text and mark first.
TEST(StringAppend, MarkRules) {
    // The table shows these rules: appended 7-bit text never changes the mark, and an empty side
    // takes the other's mark. An 8-bit side joined with UTF-8 is converted, giving a UTF-8 result.
    // Windows-1252 and OEM bytes both come out as the same two-byte sequence.
    struct Case {
        const char* own;
        int ownCharset;
        const char* other;
        int otherCharset;
        const char* expected;
        int charset;
    } cases[] = {
        {"abc", CHARSET_ASCII, "d", CHARSET_ASCII, "abcd", CHARSET_ASCII},
        {"abc", CHARSET_ASCII, "\xE4", CHARSET_ANSI, "abc\xE4", CHARSET_ANSI},
        {"abc", CHARSET_ASCII, "\x84", CHARSET_OEM, "abc\x84", CHARSET_OEM},
        {"abc", CHARSET_ASCII, "\xC3\xA4", CHARSET_UTF8, "abc\xC3\xA4", CHARSET_UTF8},
        {"\xE4", CHARSET_ANSI, "\xC3\xA4", CHARSET_UTF8, "\xC3\xA4\xC3\xA4", CHARSET_UTF8},
        {"\x84", CHARSET_OEM, "\xC3\xA4", CHARSET_UTF8, "\xC3\xA4\xC3\xA4", CHARSET_UTF8},
        {"\xC3\xA4", CHARSET_UTF8, "\xE4", CHARSET_ANSI, "\xC3\xA4\xC3\xA4", CHARSET_UTF8},
        {"\xC3\xA4", CHARSET_UTF8, "\x84", CHARSET_OEM, "\xC3\xA4\xC3\xA4", CHARSET_UTF8},
        {"\xC3\xA4", CHARSET_UTF8, "x", CHARSET_ASCII, "\xC3\xA4x", CHARSET_UTF8},
        {"\xE4", CHARSET_ANSI, "x", CHARSET_ASCII, "\xE4x", CHARSET_ANSI},
        {"", CHARSET_ASCII, "\xE4", CHARSET_ANSI, "\xE4", CHARSET_ANSI},
        {"abc", CHARSET_ASCII, "", CHARSET_ANSI, "abc", CHARSET_ASCII},
        // Unknown text is detected before the rules apply: raw 1252 bytes never
        // join UTF-8 text unconverted, and UTF-8 is never relabelled 1252.
        {"\xC3\xA4", CHARSET_UTF8, "\xE4", CHARSET_UNKNOWN, "\xC3\xA4\xC3\xA4", CHARSET_UTF8},
        {"\xE4", CHARSET_UNKNOWN, "\xC3\xA4", CHARSET_UTF8, "\xC3\xA4\xC3\xA4", CHARSET_UTF8},
        {"abc", CHARSET_UNKNOWN, "\xC3\xA4", CHARSET_UTF8, "abc\xC3\xA4", CHARSET_UTF8},
        {"", CHARSET_UNKNOWN, "\xC3\xA4", CHARSET_UTF8, "\xC3\xA4", CHARSET_UTF8},
        {"abc", CHARSET_UNKNOWN, "\xE4", CHARSET_UNKNOWN, "abc\xE4", CHARSET_ANSI},
    };
    for (const Case& c : cases) {
        STRING s = marked(c.own, c.ownCharset);
        s.append(marked(c.other, c.otherCharset));
        EXPECT_EQ(bytes(s), c.expected) << c.own << " (" << c.ownCharset << ") + " << c.other << " (" << c.otherCharset
                                        << ")";
        EXPECT_EQ(s.getCharset(), c.charset)
            << c.own << " (" << c.ownCharset << ") + " << c.other << " (" << c.otherCharset << ")";
    }
    // A default-constructed string takes the mark of the first text appended to it.
    STRING empty;
    empty.append(marked("\xC3\xA4", CHARSET_UTF8));
    EXPECT_EQ(empty.getCharset(), CHARSET_UTF8);
}

// C text and characters are appended as Windows-1252 bytes. They are converted when the own text
// is UTF-8 but stay raw beside OEM text. An unknown own mark is detected first, and a NUL
// character appends nothing.
TEST(StringAppend, TextAndCharacterMarkRules) {
    struct Case {
        const char* own;
        int ownCharset;
        const char* text;  // appended as a C string
        char c;            // appended twice when text is null
        const char* expected;
        int charset;
    } cases[] = {
        {"abc", CHARSET_ASCII, "\xE4", 0, "abc\xE4", CHARSET_ANSI},
        {"abc", CHARSET_ASCII, "de", 0, "abcde", CHARSET_ASCII},
        {"\xC3\xA4", CHARSET_UTF8, "\xE4x\x80", 0, "\xC3\xA4\xC3\xA4x\xE2\x82\xAC", CHARSET_UTF8},
        {"\x84", CHARSET_OEM, "\xE4", 0, "\x84\xE4", CHARSET_OEM},
        {"\xE4", CHARSET_UNKNOWN, "x", 0, "\xE4x", CHARSET_ANSI},
        {"", CHARSET_UNKNOWN, "x", 0, "x", CHARSET_ASCII},
        {"abc", CHARSET_ASCII, nullptr, '\xE4', "abc\xE4\xE4", CHARSET_ANSI},
        {"abc", CHARSET_ASCII, nullptr, 'x', "abcxx", CHARSET_ASCII},
        {"\xC3\xA4", CHARSET_UTF8, nullptr, '\xE4', "\xC3\xA4\xC3\xA4\xC3\xA4", CHARSET_UTF8},
        {"\xC3\xA4", CHARSET_UTF8, nullptr, 'x', "\xC3\xA4xx", CHARSET_UTF8},
        {"\xE4", CHARSET_UNKNOWN, nullptr, 'x', "\xE4xx", CHARSET_ANSI},
        {"abc", CHARSET_UNKNOWN, nullptr, 'x', "abcxx", CHARSET_ASCII},
        {"abc", CHARSET_ASCII, nullptr, '\0', "abc", CHARSET_ASCII},
    };
    for (const Case& c : cases) {
        STRING s = marked(c.own, c.ownCharset);
        if (c.text)
            s.appendText(c.text);
        else
            s.appendChar(c.c, 2);
        EXPECT_EQ(bytes(s), c.expected) << c.own << " (" << c.ownCharset << ")";
        EXPECT_EQ(s.getCharset(), c.charset) << c.own << " (" << c.ownCharset << ")";
    }
}

// Built one byte at a time, as the stream readers do, through every mark.
TEST(StringAppend, ByteByByte) {
    struct Case {
        int charset;  // of the empty string before the first byte
        const char* expected;
        int resultCharset;
    } cases[] = {{CHARSET_UNKNOWN,
                  "Stra\xDF"
                  "e 17",
                  CHARSET_ANSI},
                 {CHARSET_ASCII,
                  "Stra\xDF"
                  "e 17",
                  CHARSET_ANSI},
                 {CHARSET_OEM,
                  "Stra\xDF"
                  "e 17",
                  CHARSET_OEM},
                 {CHARSET_UTF8,
                  "Stra\xC3\x9F"
                  "e 17",
                  CHARSET_UTF8}};
    // The unknown case has no mark set. The others get their mark before the first byte, so it
    // decides how the later high byte is stored.
    for (const Case& c : cases) {
        STRING s;
        if (c.charset != CHARSET_UNKNOWN) s.setCharset(c.charset);
        for (const char* p =
                 "Stra\xDF"
                 "e 17";
             *p; ++p)
            s.appendChar(*p);
        EXPECT_EQ(bytes(s), c.expected) << c.charset;
        EXPECT_EQ(s.getCharset(), c.resultCharset) << c.charset;
    }
    // 100 single appends grow the buffer several times while keeping the length and the ASCII
    // mark.
    STRING seven;
    for (int i = 0; i < 100; ++i) seven.appendChar(static_cast<char>('a' + i % 26));
    EXPECT_EQ(seven.length(), 100);
    EXPECT_EQ(seven.getCharset(), CHARSET_ASCII);
    const STRING copy(seven);
    // The copy shares the buffer, so this append must take a new buffer and leave the copy at 100
    // bytes.
    seven.appendChar('!');
    EXPECT_EQ(copy.length(), 100);
}

// A 7-bit string stays 7-bit only while no appended byte is 0x80 or above,
// wherever that byte sits in pieces of any length.
TEST(StringAppend, HighByteAnywhereInAPieceChangesTheMark) {
    // Every length from 1 to 40 and every position in it are tried, so the high byte is found at
    // the first, last or any middle byte of a piece.
    for (int length = 1; length <= 40; ++length) {
        const std::string plain(static_cast<size_t>(length), 'x');
        STRING seven("abc");
        seven.appendText(plain.c_str());
        EXPECT_EQ(seven.getCharset(), CHARSET_ASCII) << length;
        for (int position = 0; position < length; ++position) {
            std::string piece = plain;
            piece[static_cast<size_t>(position)] = '\xE4';
            STRING s("abc");
            s.appendText(piece.c_str());
            EXPECT_EQ(s.getCharset(), CHARSET_ANSI) << length << " " << position;
            EXPECT_EQ(bytes(s), "abc" + piece);
        }
    }
}

// A tail of the string's own text appended into room to spare: the piece ends where the
// appended copy begins, for tails of every length.
TEST(StringAppend, OwnTailIntoRoomToSpare) {
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    for (int length = 1; length <= 40; ++length) {
        STRING s(text.c_str());
        // The 128-byte reserve holds the at most 80 bytes that result.
        s.reserveFixed(128);
        // The source is the last `length` bytes of the string's own text; e.g. with length 3 it is
        // "BCD".
        s.appendText(s.c_str() + 40 - length);
        EXPECT_EQ(bytes(s), text + text.substr(static_cast<size_t>(40 - length))) << length;
        EXPECT_EQ(s.getCharset(), CHARSET_ASCII) << length;
    }
}

TEST(StringAppend, Operators) {
    const STRING abc("abc");
    EXPECT_EQ(bytes(abc + STRING("de")), "abcde");
    EXPECT_EQ(bytes(abc + "de"), "abcde");
    EXPECT_EQ(bytes(abc + 'd'), "abcd");
    EXPECT_EQ(bytes("de" + abc), "deabc");
    // A null C text on the left acts as empty text.
    EXPECT_EQ(bytes(static_cast<const char*>(nullptr) + abc), "abc");
    EXPECT_EQ(bytes('d' + abc), "dabc");
    EXPECT_EQ(bytes(abc), "abc");
    EXPECT_EQ((marked("\xE4", CHARSET_ANSI) + marked("\xC3\xA4", CHARSET_UTF8)).getCharset(), CHARSET_UTF8);
}

// Inserting or replacing with a high byte changes a 7-bit mark to Windows-1252, as appending does.
TEST(StringInsert, HighByteInSevenBitTextChangesTheMark) {
    STRING s("abc");
    s.insertChar(1, '\xE4');
    EXPECT_EQ(bytes(s),
              "a\xE4"
              "bc");
    EXPECT_EQ(s.getCharset(), CHARSET_ANSI);
    STRING t("abc");
    t.replaceRange(0, 1, "\xFC");
    EXPECT_EQ(t.getCharset(), CHARSET_ANSI);
}

// The order is not byte order. Digits come before letters and capitals before small letters ("Z"
// before "a"), and punctuation follows the letters with space after "#". A prefix comes first, and
// 8-bit bytes sit among the letters, e.g. "\xFF" between "y" and "z".
TEST(StringCompare, CollationOrder) {
    struct Case {
        STRING smaller, larger;
    } cases[] = {
        {"", "a"},        {"ab", "abc"}, {"A", "a"},    {"A", "\xC4"}, {"\xC4", "B"},
        {"\x9A", "\xDF"}, {"\xDF", "t"}, {"9", "A"},    {"z", "!"},    {"!", "#"},
        {"#", " "},       {"Z", "a"},    {"y", "\xFF"}, {"\xFF", "z"}, {"Abc", "abc"},
    };
    for (const Case& c : cases) {
        // Both directions, the C-text form and the operators must agree on each pair.
        EXPECT_LT(c.smaller.compare(c.larger), 0) << c.smaller.c_str() << " < " << c.larger.c_str();
        EXPECT_GT(c.larger.compare(c.smaller), 0) << c.larger.c_str() << " > " << c.smaller.c_str();
        EXPECT_LT(c.smaller.compareText(c.larger.c_str()), 0) << c.smaller.c_str();
        EXPECT_TRUE(c.smaller < c.larger);
        EXPECT_TRUE(c.larger >= c.smaller);
        EXPECT_TRUE(c.smaller != c.larger);
    }
    // A UTF-8 string against 8-bit text compares the 8-bit side in its UTF-8 form;
    // the C-text form compares bytes as they are.
    const STRING ae = marked("\xE4", CHARSET_ANSI);
    const STRING aRing = marked("\xC3\xA5", CHARSET_UTF8);
    EXPECT_LT(ae.compare(aRing), 0);
    EXPECT_GT(aRing.compare(ae), 0);
    // Read as raw bytes, the two-byte sequence orders before the single byte, so the sign flips
    // against the mark-aware comparison.
    EXPECT_GT(ae.compareText(aRing.c_str()), 0);
}

TEST(StringCompare, EqualityAcrossEmptyFormsAndCharsets) {
    STRING null;
    STRING emptyBuffer("x");
    // Deleting the only byte leaves an allocated but empty buffer, unlike cutLeft in StringParts,
    // which leaves no buffer.
    emptyBuffer.deleteRange(0, 1);
    ASSERT_NE(emptyBuffer.getBuffer(), nullptr);
    EXPECT_EQ(null.compare(emptyBuffer), 0);
    EXPECT_TRUE(null == emptyBuffer);
    EXPECT_TRUE(null == "");
    EXPECT_EQ(null.compareText(nullptr), 0);
    // The same character as one Windows-1252 byte and as two UTF-8 bytes compares equal in either
    // order.
    EXPECT_TRUE(marked("\xE4", CHARSET_ANSI) == marked("\xC3\xA4", CHARSET_UTF8));
    EXPECT_TRUE(marked("\xC3\xA4", CHARSET_UTF8) == marked("\xE4", CHARSET_ANSI));
    EXPECT_TRUE(STRING("abc") == "abc");
    EXPECT_TRUE("abc" == STRING("abc"));
    EXPECT_FALSE(STRING("abc") == "abd");
}

TEST(CiStringCompare, IgnoresCase) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {{"\xC4rger", "\xE4RGER", 0},
                 {"abc", "ABC", 0},
                 {"a", "B", -1},
                 {"\xDF", "T", 1} /* no capital sharp s */,
                 {"b", "\xC4", 1},
                 {"", "", 0},
                 {"", "a", -1}};
    for (const Case& c : cases) {
        const CI_STRING a(c.a);
        // Comparing with a STRING and with a C text must give the same sign.
        const int result = a.compare(STRING(c.b));
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
        const int text = a.compareText(c.b);
        EXPECT_EQ((text > 0) - (text < 0), c.sign) << c.a << " / " << c.b;
    }
    const CI_STRING upper("ABC");
    const STRING lower("abc");
    EXPECT_TRUE(upper == lower);
    // Equality ignores case whenever either side is a CI_STRING, but not between two STRINGs.
    EXPECT_TRUE(lower == upper);
    EXPECT_TRUE(upper == CI_STRING("aBc"));
    EXPECT_TRUE(upper == "abc");
    EXPECT_FALSE(upper < lower);
    EXPECT_TRUE(upper < "abd");
    EXPECT_FALSE(STRING("ABC") == lower);
}

TEST(StringAccess, ElementsBeyondTheTextAreNul) {
    const STRING s("abc");
    struct Case {
        int index;
        char expected;
    } cases[] = {{0, 'a'}, {2, 'c'}, {3, '\0'}, {99, '\0'}, {-1, '\0'}};
    for (const Case& c : cases) {
        EXPECT_EQ(s.elementAt(c.index), c.expected) << c.index;
        EXPECT_EQ(s[c.index], c.expected) << c.index;
    }
    const STRING empty;
    EXPECT_EQ(empty.elementAtConst(0), '\0');
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(s.length(), 3);
}

TEST(StringParts, LeftRightSubStringAndCutLeft) {
    const STRING s = marked(
        "gr\xFC\xDF"
        "e",
        CHARSET_ANSI);
    struct Case {
        STRING part;
        const char* expected;
    } cases[] = {{s.leftString(2), "gr"},
                 {s.leftString(99),
                  "gr\xFC\xDF"
                  "e"},
                 {s.rightString(2),
                  "\xDF"
                  "e"},
                 {s.rightString(-1), ""},
                 {s.subString(1, 2), "r\xFC"},
                 {s.subString(9, 1), ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(bytes(c.part), c.expected);
        if (!c.part.isEmpty()) {
            EXPECT_EQ(c.part.getCharset(), CHARSET_ANSI);
        }
    }
    STRING cut(s);
    cut.cutLeft(2);
    EXPECT_EQ(bytes(cut),
              "\xFC\xDF"
              "e");
    EXPECT_EQ(cut.getCharset(), CHARSET_ANSI);
    // Cutting all remaining three bytes releases the buffer instead of keeping an empty one.
    cut.cutLeft(3);
    EXPECT_EQ(cut.getBuffer(), nullptr);
    EXPECT_EQ(bytes(s),
              "gr\xFC\xDF"
              "e");
}

TEST(StringCase, Utf8TextKeepsItsSequences) {
    STRING s = marked("\xC3\xA4pfel \xE2\x82\xAC \xC5\xA1", CHARSET_UTF8);  // äpfel € š
    // Two-byte letters map to their capital sequences and 7-bit letters map as usual, while € has
    // no case and keeps its three bytes.
    s.toUpper();
    EXPECT_EQ(bytes(s), "\xC3\x84PFEL \xE2\x82\xAC \xC5\xA0");
    s.toLower();
    EXPECT_EQ(bytes(s), "\xC3\xA4pfel \xE2\x82\xAC \xC5\xA1");
    STRING ansi("\xE4pfel");
    ansi.toUpper();
    EXPECT_EQ(bytes(ansi), "\xC4PFEL");
}

TEST(StringCharsets, ToStdStringAndFromUtf8) {
    struct Case {
        const char* text;
        int charset;
        const char* utf8;
    } cases[] = {{"abc", CHARSET_ASCII, "abc"},          {"\xE4\x80", CHARSET_ANSI, "\xC3\xA4\xE2\x82\xAC"},
                 {"\xE4", CHARSET_UNKNOWN, "\xC3\xA4"},  {"\x84", CHARSET_OEM, "\xC3\xA4"},
                 {"\xC3\xA4", CHARSET_UTF8, "\xC3\xA4"}, {"", CHARSET_ASCII, ""}};
    for (const Case& c : cases) EXPECT_EQ(marked(c.text, c.charset).toStdString(), c.utf8) << c.text;

    const STRING utf8 = STRING::fromUtf8("\xC3\xA4");
    EXPECT_EQ(utf8.getCharset(), CHARSET_UTF8);
    EXPECT_EQ(bytes(utf8), "\xC3\xA4");
    // All-7-bit input is marked ASCII, not UTF-8.
    EXPECT_EQ(STRING::fromUtf8("plain").getCharset(), CHARSET_ASCII);
    // The text stops at the embedded NUL, so of five bytes only "ab" remain.
    EXPECT_EQ(bytes(STRING::fromUtf8(std::string_view("ab\0cd", 5))), "ab");
    EXPECT_TRUE(STRING::fromUtf8("").isEmpty());
}

TEST(StringSearch, MethodsReachThePrimitives) {
    const STRING s("this is a Test");
    // With the third argument true, the "is" inside "this" at 2 is passed over and 5 is found.
    // With the fourth argument false, "test" matches "Test" at 10.
    EXPECT_EQ(s.searchText("is", 0, true), 5);
    EXPECT_EQ(s.searchText("test", 0, false, false), 10);
    EXPECT_EQ(s.searchText("is", s.length(), false, true, false), 5);
    EXPECT_EQ(s.searchChar('s', 4), 6);
    EXPECT_EQ(s.searchCharBackward('s'), 12);
    EXPECT_TRUE(s.beginsWith("this"));
    EXPECT_TRUE(s.endsWithIgnoreCase("TEST"));
    EXPECT_TRUE(s.matchWildcard("this*Test"));
    // An empty string does not match even "*".
    EXPECT_FALSE(STRING().matchWildcard("*"));
    EXPECT_EQ(STRING("a\n\rb").getNewlineStyle(), vok::NEWLINE_LFCR);
    // A trailing newline does not start a third line.
    EXPECT_EQ(STRING("a\nb\n").countLines(), 2);
}

TEST(StringFailure, ImpossibleSizeEmptiesWithoutThrowing) {
    STRING s("text");
    const STRING copy(s);
    // INT_MAX is an impossible size. The string is emptied instead of an exception being thrown,
    // and the copy that shared its buffer keeps its text.
    EXPECT_NO_THROW(s.reserveFixed(INT_MAX));
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(bytes(copy), "text");
}

}  // namespace
