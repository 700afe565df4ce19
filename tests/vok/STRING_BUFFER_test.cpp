// Buffer primitives: growth, editing, searching, wildcards, newlines, pad-or-cut.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "vok/STRING_BUFFER.h"
#include "vok/collation.h"

namespace {

using vok::STRING_BUFFER;

// Frees buffers through strBufFree. Buffer functions return a possibly reallocated pointer, which
// is why tests pass b.release() in and reset b with the result.
struct BufferFree {
    void operator()(STRING_BUFFER* b) const noexcept { vok::strBufFree(b); }
};
using Buffer = std::unique_ptr<STRING_BUFFER, BufferFree>;

// A buffer holding text, or null for a null text.
STRING_BUFFER* make(const char* text) { return text ? vok::strBufAssignText(nullptr, text) : nullptr; }

// Copies length bytes rather than stopping at a terminator, and "<null>" tells a null buffer apart
// from an empty one.
std::string textOf(const STRING_BUFFER* b) { return b ? std::string(b->text(), b->length) : "<null>"; }

// Checks the rules every buffer keeps: length within capacity, fixedMinimum within capacity, and a
// null byte just past the text. A null buffer passes unchecked.
void expectInvariants(const STRING_BUFFER* b) {
    if (!b) return;
    EXPECT_LE(b->length, b->capacity);
    EXPECT_LE(b->fixedMinimum, b->capacity);
    EXPECT_EQ(b->text()[b->length], '\0');
}

// strBufCreate gives capacity 32, length 0, refCount 0 and an unknown charset. strBufResize on
// null rounds the request up to a multiple of 32 unless exact is set: 1 and 32 give 32, 33 gives
// 64, or 33 when exact. Sizes of 0 and below still give a buffer, with capacity 0.
TEST(StrBufResize, CreateAndRoundingRules) {
    Buffer created(vok::strBufCreate());
    ASSERT_TRUE(created);
    EXPECT_EQ(created->capacity, 32u);
    EXPECT_EQ(created->length, 0u);
    EXPECT_EQ(created->refCount, 0);
    EXPECT_EQ(created->charset, vok::CHARSET_UNKNOWN);

    struct Case {
        int n;
        bool exact;
        uint32_t capacity;
    } cases[] = {{0, false, 0}, {1, false, 32}, {32, false, 32}, {33, false, 64}, {33, true, 33}, {-4, false, 0}};
    for (const Case& c : cases) {
        Buffer b(vok::strBufResize(nullptr, c.n, c.exact));
        ASSERT_TRUE(b) << c.n;
        EXPECT_EQ(b->capacity, c.capacity) << c.n << " exact " << c.exact;
        EXPECT_EQ(textOf(b.get()), "");
    }
}

TEST(StrBufResize, CutsTextAndKeepsFixedMinimum) {
    Buffer b(make("hello world"));
    // Resizing below the length cuts the text to its first five bytes, and 5 rounds up to capacity
    // 32.
    b.reset(vok::strBufResize(b.release(), 5, false));
    EXPECT_EQ(textOf(b.get()), "hello");
    EXPECT_EQ(b->capacity, 32u);

    // strBufReserveFixed sets an exact capacity of 100, not rounded to 128, and records it as
    // fixedMinimum.
    b.reset(vok::strBufReserveFixed(b.release(), 100));
    EXPECT_EQ(b->capacity, 100u);
    EXPECT_EQ(b->fixedMinimum, 100u);
    b.reset(vok::strBufResize(b.release(), 3, false));  // below the fixed minimum: cut, no shrink
    EXPECT_EQ(b->capacity, 100u);
    EXPECT_EQ(textOf(b.get()), "hel");
    b.reset(vok::strBufReserveFixed(b.release(), 40));  // clears the old minimum first
    EXPECT_EQ(b->capacity, 40u);
    EXPECT_EQ(b->fixedMinimum, 40u);
    expectInvariants(b.get());
}

TEST(StrBufAppend, TextCharAndBuffer) {
    // A null text appended to no buffer creates nothing.
    Buffer b(vok::strBufAppendText(nullptr, nullptr));
    EXPECT_FALSE(b);
    b.reset(vok::strBufAppendText(nullptr, ""));  // empty text makes an empty buffer
    ASSERT_TRUE(b);
    EXPECT_EQ(b->capacity, 0u);
    b.reset(vok::strBufAppendText(b.release(), "abc"));
    b.reset(vok::strBufAppendChar(b.release(), 'x', 3));
    // A null character, or a count of 0, appends nothing, so this call and the next leave the text
    // as it is.
    b.reset(vok::strBufAppendChar(b.release(), '\0', 3));
    b.reset(vok::strBufAppendChar(b.release(), 'y', 0));
    Buffer other(make("-z"));
    b.reset(vok::strBufAppendBuffer(b.release(), other.get()));
    // Appending a null buffer changes nothing.
    b.reset(vok::strBufAppendBuffer(b.release(), nullptr));
    EXPECT_EQ(textOf(b.get()), "abcxxx-z");
    EXPECT_EQ(b->capacity % 32, 0u);
    expectInvariants(b.get());
}

// Growing one character at a time: capacities stay multiples of 32 and the
// buffer is reallocated a handful of times, not once every 32 characters.
TEST(StrBufAppend, GrowthIsRareAndInMultiplesOf32) {
    STRING_BUFFER* raw = nullptr;
    uint32_t capacity = 0;
    int reallocations = 0;
    // Each append may reallocate, and every change of capacity is counted as one reallocation.
    for (int i = 0; i < 10000; ++i) {
        raw = vok::strBufAppendChar(raw, 'a', 1);
        ASSERT_TRUE(raw);
        if (raw->capacity != capacity) {
            ++reallocations;
            capacity = raw->capacity;
            EXPECT_EQ(capacity % 32, 0u) << i;
        }
    }
    Buffer b(raw);
    EXPECT_EQ(b->length, 10000u);
    // At most 12 reallocations for 10000 characters means capacity grows in ever larger steps, not
    // 32 at a time, which would take over 300.
    EXPECT_LE(reallocations, 12);
    expectInvariants(b.get());
}

// A text taken from inside the buffer itself must survive the buffer moving.
TEST(StrBufAppend, OwnTextSurvivesReallocation) {
    const std::string initial = "0123456789012345678901234567890";  // 31 characters, capacity 32
    Buffer b(make(initial.c_str()));
    // The source points into b's own text. With 31 of 32 bytes used, appending 30 more must
    // reallocate, so the text has to be read before the old memory goes.
    b.reset(vok::strBufAppendText(b.release(), b->text() + 1));
    const std::string once = initial + initial.substr(1);
    EXPECT_EQ(textOf(b.get()), once);
    // Appending the buffer to itself doubles the text, from 61 to 122 bytes.
    b.reset(vok::strBufAppendBuffer(b.release(), b.get()));
    EXPECT_EQ(textOf(b.get()), once + once);
    // Appends the own text's first five bytes, given with an explicit count.
    b.reset(vok::strBufAppendBytes(b.release(), b->text(), 5));
    EXPECT_EQ(textOf(b.get()), once + once + "01234");
    expectInvariants(b.get());
}

// A position below 0 clips to the start and one past the end clips to the end. An empty or null
// text changes nothing, and a null buffer gets a new buffer holding the text.
TEST(StrBufInsert, PositionsAreClipped) {
    struct Case {
        const char* initial;
        int position;
        const char* text;
        const char* expected;
    } cases[] = {
        {"abc", 0, "X", "Xabc"},  {"abc", 2, "XY", "abXYc"}, {"abc", 3, "X", "abcX"},    {"abc", 99, "X", "abcX"},
        {"abc", -5, "X", "Xabc"}, {"abc", 1, "", "abc"},     {"abc", 1, nullptr, "abc"}, {nullptr, 7, "X", "X"},
    };
    for (const Case& c : cases) {
        Buffer b(vok::strBufInsertText(make(c.initial), c.position, c.text));
        EXPECT_EQ(textOf(b.get()), c.expected) << c.initial << " at " << c.position;
        expectInvariants(b.get());
    }
    Buffer chars(vok::strBufInsertChar(make("ab"), 1, '-', 3));
    // A null character or a count of zero inserts nothing, so only the three dashes remain.
    chars.reset(vok::strBufInsertChar(chars.release(), 1, '\0', 3));
    chars.reset(vok::strBufInsertChar(chars.release(), 1, '+', 0));
    EXPECT_EQ(textOf(chars.get()), "a---b");
}

TEST(StrBufInsert, OwnTextInsertedIntoItself) {
    Buffer b(make("abcdefghijklmnopqrstuvwxyz01234"));  // 31 characters: the insert must grow
    // Inserts "uvwxyz01234", the tail from index 20, at index 3. The 11 added bytes take the
    // length to 42, past capacity 32.
    b.reset(vok::strBufInsertText(b.release(), 3, b->text() + 20));
    EXPECT_EQ(textOf(b.get()), "abcuvwxyz01234defghijklmnopqrstuvwxyz01234");
    expectInvariants(b.get());
}

TEST(StrBufAssign, ReplacesContentAndCapacityFollows) {
    // The 49-byte text rounds up to capacity 64.
    Buffer b(make("a long text that needs more than thirty-two bytes"));
    EXPECT_EQ(b->capacity, 64u);
    // Assigning a short text shrinks the capacity back to 32, so capacity follows the length both
    // up and down.
    b.reset(vok::strBufAssignText(b.release(), "short"));
    EXPECT_EQ(textOf(b.get()), "short");
    EXPECT_EQ(b->capacity, 32u);
    // A null text leaves the buffer as it was.
    b.reset(vok::strBufAssignText(b.release(), nullptr));
    EXPECT_EQ(textOf(b.get()), "short");
    // A pointer into the own text assigns that tail, even when the buffer shrinks.
    Buffer tail(make("0123456789012345678901234567890123456789tail"));
    tail.reset(vok::strBufAssignText(tail.release(), tail->text() + 40));
    EXPECT_EQ(textOf(tail.get()), "tail");
    EXPECT_EQ(tail->capacity, 32u);
}

// Copying into an existing target brings over the text and charset but keeps the target's own
// fixedMinimum of 64. A fresh copy starts with fixedMinimum 0, and copying null into null gives
// null.
TEST(StrBufCopy, CopiesTextLengthAndMarkButNotFixedMinimum) {
    Buffer source(make("copied"));
    source->charset = vok::CHARSET_UTF8;
    Buffer target(vok::strBufReserveFixed(make("old"), 64));
    target.reset(vok::strBufCopy(target.release(), source.get()));
    EXPECT_EQ(textOf(target.get()), "copied");
    EXPECT_EQ(target->charset, vok::CHARSET_UTF8);
    EXPECT_EQ(target->fixedMinimum, 64u);
    Buffer fresh(vok::strBufCopy(nullptr, source.get()));
    EXPECT_EQ(textOf(fresh.get()), "copied");
    EXPECT_EQ(fresh->fixedMinimum, 0u);
    EXPECT_FALSE(vok::strBufCopy(nullptr, nullptr));
}

// Ranges are clipped to the text. A count past the end stops at the end, a start past the end or a
// count of 0 changes nothing, and a start of -1 is moved to 0. A replacement starting past the end
// is appended, and on a null buffer replace creates one while delete returns null.
TEST(StrBufDeleteAndReplace, RangesAreClipped) {
    struct Case {
        const char* initial;
        int position, n;
        const char* replacement;  // null: delete the range
        const char* expected;
    } cases[] = {
        {"abcdef", 1, 2, nullptr, "adef"},
        {"abcdef", 4, 99, nullptr, "abcd"},
        {"abcdef", 9, 2, nullptr, "abcdef"},
        {"abcdef", 2, 0, nullptr, "abcdef"},
        {"abcdef", -1, 1, nullptr, "bcdef"},
        {"abcdef", 1, 3, "X", "aXef"},
        {"abcdef", 1, 2, "XY", "aXYdef"},
        {"abcdef", 1, 1, "WXYZ", "aWXYZcdef"},
        {"abcdef", 5, 9, "XYZ", "abcdeXYZ"},
        {"abcdef", 99, 1, "!", "abcdef!"},
        {"abcdef", 0, 6, "", ""},
        {nullptr, 3, 3, "new", "new"},
    };
    for (const Case& c : cases) {
        Buffer b(c.replacement ? vok::strBufReplaceRange(make(c.initial), c.position, c.n, c.replacement)
                               : vok::strBufDeleteRange(make(c.initial), c.position, c.n));
        EXPECT_EQ(textOf(b.get()), c.expected) << (c.initial ? c.initial : "null") << " " << c.position << "," << c.n;
        expectInvariants(b.get());
    }
    EXPECT_FALSE(vok::strBufDeleteRange(nullptr, 0, 1));
}

TEST(StrBufReplace, OwnTextAsReplacement) {
    Buffer b(make("0123456789abcdefghijklmnopqrstu"));
    // Replaces 1 byte with the 21 bytes from index 10, growing 31 bytes to 51, past capacity 32,
    // so the source must be copied out before the buffer moves.
    b.reset(vok::strBufReplaceRange(b.release(), 0, 1, b->text() + 10));  // longer: the buffer grows
    EXPECT_EQ(textOf(b.get()), "abcdefghijklmnopqrstu123456789abcdefghijklmnopqrstu");
    // Replaces the first 30 bytes with the 21-byte tail from index 30, the same bytes that shift
    // left into place. The result is 42 bytes.
    b.reset(vok::strBufReplaceRange(b.release(), 0, 30, b->text() + 30));  // shorter: in place
    EXPECT_EQ(textOf(b.get()), "abcdefghijklmnopqrstuabcdefghijklmnopqrstu");
}

// Substrings are new buffers with an unknown charset even though the source is ANSI. A start equal
// to the length gives an empty buffer but one past it gives null; counts are clipped, and a
// negative count to strBufRight gives an empty buffer. The source stays untouched.
TEST(StrBufSubString, LeftRightAndSubString) {
    Buffer source(make("abcdef"));
    source->charset = vok::CHARSET_ANSI;
    struct Case {
        STRING_BUFFER* result;
        const char* expected;
    } cases[] = {
        {vok::strBufSubString(source.get(), 2, 3), "cde"}, {vok::strBufSubString(source.get(), 4, 99), "ef"},
        {vok::strBufSubString(source.get(), 6, 1), ""},    {vok::strBufSubString(source.get(), 7, 1), "<null>"},
        {vok::strBufLeft(source.get(), 2), "ab"},          {vok::strBufLeft(source.get(), 99), "abcdef"},
        {vok::strBufRight(source.get(), 2), "ef"},         {vok::strBufRight(source.get(), 99), "abcdef"},
        {vok::strBufRight(source.get(), -3), ""},          {vok::strBufLeft(nullptr, 3), "<null>"},
    };
    for (const Case& c : cases) {
        Buffer b(c.result);
        EXPECT_EQ(textOf(b.get()), c.expected);
        if (b) {
            EXPECT_EQ(b->charset, vok::CHARSET_UNKNOWN);
        }
    }
    EXPECT_EQ(textOf(source.get()), "abcdef");
}

// Each row works in place, keeping the capacity it started with. Trim removes space, tab, CR, LF,
// VT and FF but keeps the bytes above 127 in the second row. Stripping removes every repeat of the
// character from one end, and a null strip character changes nothing.
TEST(StrBufTrimAndStrip, RemovesOnlyTheEnds) {
    struct Case {
        const char* initial;
        char strip;  // 0: trim white space
        bool leading;
        const char* expected;
    } cases[] = {
        {" \t\r\n a b \v\f", 0, false, "a b"},
        {"\xA0x\xA0", 0, false, "\xA0x\xA0"},
        {"   ", 0, false, ""},
        {"000", '0', false, ""},
        {"1.50", '0', false, "1.5"},
        {"", '0', false, ""},
        {"xxaxx", 'x', true, "axx"},
        {"xxaxx", 'x', false, "xxa"},
        {"abc", '\0', true, "abc"},
    };
    for (const Case& c : cases) {
        STRING_BUFFER* b = make(c.initial);
        const uint32_t capacity = b->capacity;
        if (c.strip == 0)
            b = vok::strBufTrim(b);
        else
            b = c.leading ? vok::strBufStripLeadingChar(b, c.strip) : vok::strBufStripTrailingChar(b, c.strip);
        Buffer owner(b);
        EXPECT_EQ(textOf(b), c.expected) << c.initial;
        EXPECT_EQ(b->capacity, capacity);
        expectInvariants(b);
    }
}

// Results are byte indexes, or -1 for no match. Searching backward in "this is" from 7 finds 5,
// from 5 finds 2, and from 0 finds nothing. Whole-word matching rejects "is" inside "this",
// accepts it between parentheses, and treats the preceding high byte as part of a word. An empty
// pattern returns the start, a start of -4 is clipped to 0, and a pattern longer than the text
// finds nothing. In the high-byte row, case-insensitive search does not pair the two bytes that
// strBufBeginsWithIgnoreCase pairs.
TEST(StrBufSearchText, ForwardBackwardWholeWordAndCase) {
    struct Case {
        const char* text;
        const char* pattern;
        int start;
        bool wholeWord, caseSensitive, forward;
        int expected;
    } cases[] = {
        {"this is", "is", 0, false, true, true, 2},  {"this is", "is", 0, true, true, true, 5},
        {"this is", "is", 3, false, true, true, 5},  {"this is", "is", 7, false, true, false, 5},
        {"this is", "is", 5, false, true, false, 2}, {"this is", "is", 0, false, true, false, -1},
        {"this is", "is", 7, true, true, false, 5},  {"this is", "IS", 0, false, true, true, -1},
        {"this is", "IS", 0, false, false, true, 2}, {"(is)", "is", 0, true, true, true, 1},
        {"\xE4is", "is", 0, true, true, true, -1},   {"\xC4is", "\xE4IS", 0, false, false, true, -1},
        {"abc", "", 1, false, true, true, 1},        {"abc", "abcd", 0, false, true, true, -1},
        {"abc", "c", -4, false, true, true, 2},      {"aaa", "aa", 99, false, true, false, 1},
    };
    for (const Case& c : cases) {
        Buffer b(make(c.text));
        EXPECT_EQ(vok::strBufSearchText(b.get(), c.pattern, c.start, c.wholeWord, c.caseSensitive, c.forward),
                  c.expected)
            << c.text << " / " << c.pattern << " start " << c.start;
    }
    // A null buffer finds nothing, even for an empty pattern.
    EXPECT_EQ(vok::strBufSearchText(nullptr, "", 0, false, true, true), -1);
}

// Searching for the null character returns -1 rather than the terminator's index, and a start at
// the length finds nothing.
TEST(StrBufSearchChar, ForwardAndBackward) {
    Buffer b(make("a,b,c"));
    EXPECT_EQ(vok::strBufSearchChar(b.get(), ',', 0), 1);
    EXPECT_EQ(vok::strBufSearchChar(b.get(), ',', 2), 3);
    EXPECT_EQ(vok::strBufSearchChar(b.get(), ',', 4), -1);
    EXPECT_EQ(vok::strBufSearchChar(b.get(), 'a', 5), -1);
    EXPECT_EQ(vok::strBufSearchChar(b.get(), '\0', 0), -1);
    EXPECT_EQ(vok::strBufSearchCharBackward(b.get(), ','), 3);
    EXPECT_EQ(vok::strBufSearchCharBackward(b.get(), 'x'), -1);
    Buffer empty(make(""));
    EXPECT_EQ(vok::strBufSearchChar(empty.get(), 'a', 0), -1);
    EXPECT_EQ(vok::strBufSearchCharBackward(nullptr, 'a'), -1);
}

// A null text begins and ends with the empty pattern, and a null pattern counts as a match for
// strBufBeginsWith. The plain forms are case-sensitive, while the IgnoreCase forms also pair high
// bytes through the case tables.
TEST(StrBufBeginsEnds, PlainAndIgnoringCase) {
    using Test = bool (*)(const STRING_BUFFER*, const char*) noexcept;
    struct Case {
        Test test;
        const char* text;
        const char* pattern;
        bool expected;
    } cases[] = {
        {vok::strBufBeginsWith, "Datei.txt", "Dat", true},
        {vok::strBufBeginsWith, "Datei.txt", "dat", false},
        {vok::strBufBeginsWith, "ab", "abc", false},
        {vok::strBufBeginsWith, nullptr, "", true},
        {vok::strBufBeginsWith, nullptr, "a", false},
        {vok::strBufBeginsWith, "x", nullptr, true},
        {vok::strBufEndsWith, "Datei.txt", ".txt", true},
        {vok::strBufEndsWith, "Datei.txt", ".TXT", false},
        {vok::strBufEndsWith, "txt", "a.txt", false},
        {vok::strBufEndsWith, nullptr, "", true},
        {vok::strBufBeginsWithIgnoreCase, "\xC4rger", "\xE4R", true},
        {vok::strBufBeginsWithIgnoreCase, "ab", "B", false},
        {vok::strBufEndsWithIgnoreCase, "Datei.txt", ".TXT", true},
        {vok::strBufEndsWithIgnoreCase, "stra\xDF", "\xDF", true},
    };
    for (const Case& c : cases) {
        Buffer b(make(c.text));
        EXPECT_EQ(c.test(b.get(), c.pattern), c.expected)
            << (c.text ? c.text : "null") << " / " << (c.pattern ? c.pattern : "null");
    }
}

// ? stands for one character and * for any run, including none. Matching is case-sensitive, and an
// empty pattern matches nothing, not even empty text.
TEST(MatchWildcard, Patterns) {
    struct Case {
        const char* text;
        const char* pattern;
        bool expected;
    } cases[] = {
        {"abc", "a*", true},   {"abc", "*c", true},      {"abc", "a?c", true},  {"abc", "*", true},
        {"", "*", true},       {"ab", "ab*", true},      {"ab", "ab**", false}, {"abc", "a*?", true},
        {"abc", "abd", false}, {"abc", "ab", false},     {"ab", "abc", false},  {"abc", "*b*", true},
        {"abc", "A*", false},  {"aXbXc", "a*X*c", true}, {"abcd", "*c?", true}, {"abc", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vok::matchWildcard(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;

    Buffer empty(make(""));
    EXPECT_TRUE(vok::strBufMatchWildcard(empty.get(), "*"));
    // A null buffer matches nothing, not even "*".
    EXPECT_FALSE(vok::strBufMatchWildcard(nullptr, "*"));
    EXPECT_FALSE(vok::strBufMatchWildcard(empty.get(), ""));
}

// Twelve stars over 200 copies of 'a' would take exponential time with naive backtracking, and the
// ten-second bound catches that.
TEST(MatchWildcard, ManyStarsFinishQuickly) {
    const std::string text(200, 'a');
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(vok::matchWildcard(text.c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(vok::matchWildcard(text.c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a"));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
}

TEST(StrBufCase, UpperAndLowerTables) {
    // Upper- and lowercasing go through 256-entry tables. The row maps high bytes as well as ASCII
    // and leaves the last few bytes and the space unchanged both ways.
    Buffer b(make("abc\xE4\xF6\xFC\x9A\x9C\x9E\xFF\xDF\xB5\xF7 xyz"));
    b.reset(vok::strBufToUpper(b.release()));
    EXPECT_EQ(textOf(b.get()), "ABC\xC4\xD6\xDC\x8A\x8C\x8E\x9F\xDF\xB5\xF7 XYZ");
    b.reset(vok::strBufToLower(b.release()));
    EXPECT_EQ(textOf(b.get()), "abc\xE4\xF6\xFC\x9A\x9C\x9E\xFF\xDF\xB5\xF7 xyz");
    Buffer times(make("\xD7"));
    times.reset(vok::strBufToLower(times.release()));
    EXPECT_EQ(textOf(times.get()), "\xD7");
    // Every byte that uppercases to a different byte must lowercase back to itself, so the two
    // tables invert each other on every byte they change.
    for (int c = 0; c < 256; ++c) {
        const unsigned char upper = vok::upperCaseTable[c];
        if (upper != c) {
            EXPECT_EQ(vok::lowerCaseTable[upper], c) << c;
        }
    }
    // Replaces every space with an underscore; this text has exactly one.
    b.reset(vok::strBufReplaceChar(b.release(), ' ', '_'));
    EXPECT_EQ(textOf(b.get()), "abc\xE4\xF6\xFC\x9A\x9C\x9E\xFF\xDF\xB5\xF7_xyz");
}

// The style is judged from the first newline and the byte after it, so "x\r\n\ny" counts as CRLF.
// Text without any newline, and a null buffer, report CRLF. The line count is the number of
// newline sequences: "a\nb\nc" gives 2, and a two-byte pair counts once.
TEST(StrBufNewlines, StyleAndLineCount) {
    struct Case {
        const char* text;
        int style, lines;
    } cases[] = {
        {"a\n\rb", vok::NEWLINE_LFCR, 1}, {"abc", vok::NEWLINE_CRLF, 0},        {"a\nb\nc", vok::NEWLINE_LF, 2},
        {"a\rb\r", vok::NEWLINE_CR, 2},   {"a\r\nb\r\n", vok::NEWLINE_CRLF, 2}, {"x\r\n\ny", vok::NEWLINE_CRLF, 2},
    };
    for (const Case& c : cases) {
        Buffer b(make(c.text));
        EXPECT_EQ(vok::strBufGetNewlineStyle(b.get()), c.style) << c.text;
        EXPECT_EQ(vok::strBufCountLines(b.get()), c.lines) << c.text;
    }
    EXPECT_EQ(vok::strBufGetNewlineStyle(nullptr), vok::NEWLINE_CRLF);
    EXPECT_EQ(vok::strBufCountLines(nullptr), 0);
}

// Converts the text to the requested style. A style number outside the known ones, such as 17,
// gives CRLF, and text already in the target style comes back unchanged.
TEST(StrBufNewlines, ConvertBetweenAllStyles) {
    struct Case {
        const char* text;
        int style;
        const char* expected;
    } cases[] = {
        {"a\rb\rc", vok::NEWLINE_CRLF, "a\r\nb\r\nc"},
        {"a\r\nb\r\n", vok::NEWLINE_LF, "a\nb\n"},
        {"a\r\nb\r\n", vok::NEWLINE_LFCR, "a\n\rb\n\r"},
        {"a\n\rb\n\r", vok::NEWLINE_CRLF, "a\r\nb\r\n"},
        {"a\nb\n", vok::NEWLINE_CR, "a\rb\r"},
        {"a\nb\rc\n", vok::NEWLINE_CRLF, "a\r\nbc\r\n"},
        {"a\nb", 17, "a\r\nb"},
        {"a\r\nb", vok::NEWLINE_CRLF, "a\r\nb"},
    };
    for (const Case& c : cases) {
        Buffer b(vok::strBufConvertNewlines(make(c.text), c.style));
        EXPECT_EQ(textOf(b.get()), c.expected) << "style " << c.style;
        expectInvariants(b.get());
    }
}

// Two-character styles into each other: the result is sized before it is written.
TEST(StrBufNewlines, CrLfToLfCrKeepsEveryLine) {
    std::string text, expected;
    for (int i = 0; i < 40; ++i) {
        text += "line\r\n";
        expected += "line\n\r";
    }
    // Forty lines of six bytes give 240 bytes both in and out, well past several capacity steps.
    Buffer b(vok::strBufConvertNewlines(make(text.c_str()), vok::NEWLINE_LFCR));
    EXPECT_EQ(textOf(b.get()), expected);
    expectInvariants(b.get());
}

// Text longer than the width is cut, with "..." on the side away from the alignment: six bytes
// into 4 give "a..." or "...f", and a width of 2 leaves only dots. Shorter text is padded with
// spaces on the side that padRight chooses. A width of zero or below gives an empty text, and a
// null buffer becomes width spaces.
TEST(StrBufPadOrCut, WidthsAndAlignment) {
    struct Case {
        const char* text;
        int width;
        bool padRight;
        const char* expected;
    } cases[] = {
        {"abcdef", 4, true, "a..."}, {"abcdef", 4, false, "...f"}, {"abcdef", 2, true, ".."},
        {"abcdef", 2, false, ".."},  {"ab", 4, true, "ab  "},      {"ab", 4, false, "  ab"},
        {"abcd", 4, true, "abcd"},   {"abc", 0, true, ""},         {"abc", -3, false, ""},
        {nullptr, 2, true, "  "},
    };
    for (const Case& c : cases) {
        Buffer b(vok::strBufPadOrCut(make(c.text), c.width, c.padRight));
        EXPECT_EQ(textOf(b.get()), c.expected) << c.width << " " << c.padRight;
        expectInvariants(b.get());
    }
}

}  // namespace
