// CSS declarations parsed into Styles: members, flags, shorthand expansion and the reader.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../SmallStack.h"
#include "../repeatedText.h"
#include "../xml/Node.h"
#include "../xml/texts.h"
#include "vok/STRINGstream.h"
#include "vok/css/parse.h"
#include "vok/css/propertyTable.h"
#include "vok/css/reader.h"

using vok::testing::repeatedText;

using namespace vok::css;
using vok::STRING;

namespace {

// The expected state of one Styles member: its text, and its important and fromShorthand flags
// compared as 0 or 1.
struct Expected {
    int member;
    const char* text;
    int important;
    int fromShorthand;
};

struct StyleCase {
    const char* style;
    // The test checks every member that is not listed against empty text and zero flags, so a row
    // only needs to name what a declaration sets.
    std::vector<Expected> members;  // every other member stays empty with no flags
};

// Written in the fromShorthand column, so that the rows marking expanded members stand out from 0.
constexpr int SH = 1;  // filled from a shorthand

// A shorthand is kept under its own member and also expanded into longhands marked SH. One to four
// words follow the top, right, bottom, left order, so "1px 2px 3px" gives the left side 2px, a
// fifth word is ignored, and words are assigned by position rather than by kind ("border: solid"
// puts "solid" in the widths). A later declaration overwrites an earlier one, and !important on a
// shorthand flags only the shorthand member itself.
const StyleCase styleCases[] = {
    {"color: red; margin: 0 4px",
     {{COLOR, "red", 0, 0},
      {MARGIN, "0 4px", 0, 0},
      {MARGIN_TOP, "0", 0, SH},
      {MARGIN_RIGHT, "4px", 0, SH},
      {MARGIN_BOTTOM, "0", 0, SH},
      {MARGIN_LEFT, "4px", 0, SH}}},
    {"COLOR : Red", {{COLOR, "Red", 0, 0}}},
    {"color: red !important", {{COLOR, "red", 1, 0}}},
    {"color: red!IMPORTANT", {{COLOR, "red", 1, 0}}},
    {"color: red ! unimportant", {{COLOR, "red", 0, 0}}},
    {"border: 1px solid black",
     {{BORDER, "1px solid black", 0, 0},
      {BORDER_WIDTH, "1px", 0, SH},
      {BORDER_STYLE, "solid", 0, SH},
      {BORDER_COLOR, "black", 0, SH},
      {BORDER_TOP_WIDTH, "1px", 0, SH},
      {BORDER_RIGHT_WIDTH, "1px", 0, SH},
      {BORDER_BOTTOM_WIDTH, "1px", 0, SH},
      {BORDER_LEFT_WIDTH, "1px", 0, SH},
      {BORDER_TOP_STYLE, "solid", 0, SH},
      {BORDER_RIGHT_STYLE, "solid", 0, SH},
      {BORDER_BOTTOM_STYLE, "solid", 0, SH},
      {BORDER_LEFT_STYLE, "solid", 0, SH},
      {BORDER_TOP_COLOR, "black", 0, SH},
      {BORDER_RIGHT_COLOR, "black", 0, SH},
      {BORDER_BOTTOM_COLOR, "black", 0, SH},
      {BORDER_LEFT_COLOR, "black", 0, SH}}},
    {"border: solid",
     {{BORDER, "solid", 0, 0},
      {BORDER_WIDTH, "solid", 0, SH},
      {BORDER_STYLE, "", 0, SH},
      {BORDER_COLOR, "", 0, SH},
      {BORDER_TOP_WIDTH, "solid", 0, SH},
      {BORDER_RIGHT_WIDTH, "solid", 0, SH},
      {BORDER_BOTTOM_WIDTH, "solid", 0, SH},
      {BORDER_LEFT_WIDTH, "solid", 0, SH},
      {BORDER_TOP_STYLE, "", 0, SH},
      {BORDER_RIGHT_STYLE, "", 0, SH},
      {BORDER_BOTTOM_STYLE, "", 0, SH},
      {BORDER_LEFT_STYLE, "", 0, SH},
      {BORDER_TOP_COLOR, "", 0, SH},
      {BORDER_RIGHT_COLOR, "", 0, SH},
      {BORDER_BOTTOM_COLOR, "", 0, SH},
      {BORDER_LEFT_COLOR, "", 0, SH}}},
    {"border-left: 2px dotted",
     {{BORDER_LEFT, "2px dotted", 0, 0},
      {BORDER_LEFT_WIDTH, "2px", 0, SH},
      {BORDER_LEFT_STYLE, "dotted", 0, SH},
      {BORDER_LEFT_COLOR, "", 0, SH}}},
    {"padding: 1px 2px 3px",
     {{PADDING, "1px 2px 3px", 0, 0},
      {PADDING_TOP, "1px", 0, SH},
      {PADDING_RIGHT, "2px", 0, SH},
      {PADDING_BOTTOM, "3px", 0, SH},
      {PADDING_LEFT, "2px", 0, SH}}},
    {"padding: 1px 2px 3px 4px 5px",
     {{PADDING, "1px 2px 3px 4px 5px", 0, 0},
      {PADDING_TOP, "1px", 0, SH},
      {PADDING_RIGHT, "2px", 0, SH},
      {PADDING_BOTTOM, "3px", 0, SH},
      {PADDING_LEFT, "4px", 0, SH}}},
    {"border-color: red blue",
     {{BORDER_COLOR, "red blue", 0, 0},
      {BORDER_TOP_COLOR, "red", 0, SH},
      {BORDER_RIGHT_COLOR, "blue", 0, SH},
      {BORDER_BOTTOM_COLOR, "red", 0, SH},
      {BORDER_LEFT_COLOR, "blue", 0, SH}}},
    {"background: white",
     {{BACKGROUND, "white", 0, 0}, {BACKGROUND_COLOR, "white", 0, SH}, {BACKGROUND_IMAGE, "", 0, SH}}},
    {"margin: 1px; margin-left: 5px",
     {{MARGIN, "1px", 0, 0},
      {MARGIN_TOP, "1px", 0, SH},
      {MARGIN_RIGHT, "1px", 0, SH},
      {MARGIN_BOTTOM, "1px", 0, SH},
      {MARGIN_LEFT, "5px", 0, 0}}},
    {"margin-left: 5px; margin: 1px !important",
     {{MARGIN, "1px", 1, 0},
      {MARGIN_TOP, "1px", 0, SH},
      {MARGIN_RIGHT, "1px", 0, SH},
      {MARGIN_BOTTOM, "1px", 0, SH},
      {MARGIN_LEFT, "1px", 0, SH}}},
    // Values that start with a quote, a minus sign or a point are read whole, and the
    // declarations after them are kept.
    {"font-family: \"Times New Roman\"; color: red",
     {{FONT_FAMILY, "\"Times New Roman\"", 0, 0}, {COLOR, "red", 0, 0}}},
    {"font-family: 'a;b!c' !important; color: red", {{FONT_FAMILY, "'a;b!c'", 1, 0}, {COLOR, "red", 0, 0}}},
    {"text-indent: -5px; line-height: .5em; color: red",
     {{TEXT_INDENT, "-5px", 0, 0}, {LINE_HEIGHT, ".5em", 0, 0}, {COLOR, "red", 0, 0}}},
    {"background-image: -x-url(a;b); color: red", {{BACKGROUND_IMAGE, "-x-url(a;b)", 0, 0}, {COLOR, "red", 0, 0}}},
    {"font-family: \"A\"\ncolor: red", {{FONT_FAMILY, "\"A\"", 0, 0}, {COLOR, "red", 0, 0}}},
    // Without a colon the declaration goes, and the ';' token that follows takes the line.
    {"color red; width: 5px", {}},
    {"color red\nwidth: 5px", {{WIDTH, "5px", 0, 0}}},
    {"/* note */ color: blue", {{COLOR, "blue", 0, 0}}},
    {"/* note **/ color: blue", {{COLOR, "blue", 0, 0}}},
    {"foo: bar; color: red", {{COLOR, "red", 0, 0}}},
    {"color: red; } width: 5px", {{COLOR, "red", 0, 0}}},
    {"color: red } width: 5px", {{COLOR, "red", 0, 0}, {WIDTH, "5px", 0, 0}}},  // the value takes the '}'
    {"padding-bottom: 3px", {{PADDING_BOTTOM, "3px", 0, 0}}},
    {"", {}},
    {"color:", {}},
};

TEST(CssParse, DeclarationsGiveMembersAndFlags) {
    for (const StyleCase& c : styleCases) {
        SCOPED_TRACE(c.style);
        Styles styles;
        // The third argument is passed as false for every case in the table.
        parseStyle(styles, c.style, false);
        std::set<int> listed;
        for (const Expected& e : c.members) {
            listed.insert(e.member);
            const Value& v = styles[e.member];
            EXPECT_STREQ(v.c_str(), e.text) << "member " << e.member;
            EXPECT_EQ(v.important, e.important) << "member " << e.member;
            EXPECT_EQ(v.fromShorthand, e.fromShorthand) << "member " << e.member;
        }
        // Walks all PROPERTY_COUNT members, so a stray member set by a declaration fails here even
        // when the row never mentions it.
        for (int m = 0; m < PROPERTY_COUNT; ++m) {
            if (listed.count(m) != 0) continue;
            EXPECT_TRUE(styles[m].isEmpty()) << "member " << m << " = " << styles[m].c_str();
            EXPECT_EQ(styles[m].important + styles[m].fromShorthand, 0) << "member " << m;
        }
    }
}

// COLOR is not a shorthand, so expanding it leaves its two-word value in place and fills no other
// member.
TEST(CssParse, ExpansionOfANonShorthandChangesNothing) {
    Styles styles;
    styles[COLOR] = STRING("red blue");
    expandShorthand(styles, COLOR);
    for (int m = 0; m < PROPERTY_COUNT; ++m) EXPECT_EQ(styles[m].isEmpty(), m != COLOR);
}

// With flags 0 only spaces split words; a tab does not. SPLIT_SHORTHAND keeps quoted and
// parenthesised groups together but not braces, which need SPLIT_BRACES, and SPLIT_BRACKETS keeps
// square brackets together.
TEST(CssSplitWords, FlagsKeepBracketedBlanks) {
    const struct {
        const char* text;
        int flags;
        std::vector<std::string> words;
    } cases[] = {
        {"  a   b ", 0, {"a", "b"}},
        {"a \"b c\" d", SPLIT_SHORTHAND, {"a", "\"b c\"", "d"}},
        {"a \"b c\" d", 0, {"a", "\"b", "c\"", "d"}},
        {"f(a b) c", SPLIT_SHORTHAND, {"f(a b)", "c"}},
        {"[a b] c", SPLIT_BRACKETS, {"[a b]", "c"}},
        {"{a b}", SPLIT_SHORTHAND, {"{a", "b}"}},
        {"{a b}", SPLIT_BRACES, {"{a b}"}},
        {"a\tb", 0, {"a\tb"}},
        {"", 0, {}},
    };
    for (const auto& c : cases) {
        vok::ArrayOfStrings words;
        // The stale entry shows that splitWords replaces the array's content; the empty text
        // leaves no words at all.
        words.push(STRING("stale"));
        splitWords(words, c.text, c.flags);
        EXPECT_EQ(texts(words), c.words) << c.text << " flags " << c.flags;
    }
}

// Reads tokens until readToken returns an empty string, which serves as the end marker; lowerCase
// is passed through to every call.
std::vector<std::string> tokens(const char* text, bool lowerCase) {
    STRING source = text;
    vok::iSTRINGstream in(&source);
    std::vector<std::string> result;
    for (STRING t = readToken(in, lowerCase); !t.isEmpty(); t = readToken(in, lowerCase))
        result.emplace_back(t.c_str());
    return result;
}

TEST(CssReader, Tokens) {
    const struct {
        const char* text;
        bool lowerCase;
        std::vector<std::string> expected;
    } cases[] = {
        {"Abc-d_e:Foo", true, {"abc-d_e", ":", "foo"}},
        {"Abc-d_e:Foo", false, {"Abc-d_e", ":", "Foo"}},
        {"a{b}=c'd", false, {"a", "{", "b", "}", "=", "c", "'", "d"}},
        {"a!b c\nd", false, {"a", "!b c", "d"}},
        {"/* x */ y /**/z", false, {"y", "z"}},
        {"//c */d", false, {"//", "c", "*/", "d"}},
        {"  \t\r\n ", false, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens(c.text, c.lowerCase), c.expected) << c.text;
}

TEST(CssReader, ReadUntilAndHexDigits) {
    STRING source = "  Ab C ;rest";
    vok::iSTRINGstream in(&source);
    // Leading blanks are skipped and the trailing blank before ';' is dropped; with true, the text
    // is lowered, so "  Ab C " gives "ab c".
    EXPECT_STREQ(readUntil(in, ";", true).c_str(), "ab c");
    // The ';' belongs to neither result, and with no ';' left, the read runs to the end of the
    // source.
    EXPECT_STREQ(readUntil(in, ";", false).c_str(), "rest");

    const struct {
        char c;
        int value;
    } digits[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'A', 10}, {'f', 15}, {'F', 15}};
    for (const auto& d : digits) EXPECT_EQ(hexDigitValue(d.c), d.value) << d.c;
}

// The table ends at a row whose name is null. Every member appears in at least one of its 55 rows.
// findProperty matches names without regard to case and returns the first matching row, here index
// 42; an unknown name gives nullptr.
TEST(CssPropertyTable, EveryMemberHasARowAndLookupsStopAtTheFirst) {
    std::set<int> members;
    int rows = 0;
    for (const PropertyRow* row = propertyTable; row->name != nullptr; ++row, ++rows) members.insert(row->member);
    EXPECT_EQ(rows, 55);
    EXPECT_EQ(members.size(), static_cast<std::size_t>(PROPERTY_COUNT));
    const PropertyRow* paddingBottom = findProperty("PADDING-BOTTOM");
    ASSERT_NE(paddingBottom, nullptr);
    EXPECT_EQ(paddingBottom, &propertyTable[42]);
    EXPECT_EQ(findProperty("colour"), nullptr);
}

// The styles are parsed from the style attribute on the first getStyles call and then kept, so a
// later change to the attribute neither refreshes the cache nor replaces the pointer. An element
// without a style attribute still gets an empty Styles object.
TEST(CssElementStyles, CacheIsMadeOnceFromTheStyleAttribute) {
    Node node("n");
    node.setAttribute("style", "color: red");
    Styles* first = node.getStyles();
    node.setAttribute("style", "color: blue");
    EXPECT_EQ(node.getStyles(), first);
    EXPECT_STREQ((*first)[COLOR].c_str(), "red");

    Node plain("p");
    EXPECT_TRUE((*plain.getStyles())[COLOR].isEmpty());
}

}  // namespace

// What a hostile style text may hold (more '!', comments or brackets than a small stack has
// room for frames): the reader keeps no stack per piece, and the declarations after the damage
// still count where the token rules let them. One and ten megabytes of each, and the time they
// take, are in bench/markup_bench.cpp.
TEST(CssReader, HostileInputOnASmallStack) {
    // 128 KiB of each repeated piece.
    constexpr std::size_t size = 128u << 10;
    const struct {
        const char* what;
        std::string style;
        const char* color;    // what color holds afterwards, or how it begins
        std::size_t atLeast;  // 0: exactly that text; else at least that many bytes
    } cases[] = {
        {"a run of '!'", "color: red" + repeatedText("!", size), "red", 0},
        {"'!' with blanks", "color: red" + repeatedText(" !", size), "red", 0},
        {"comments", repeatedText("/**/", size) + " color: blue", "blue", 0},
        {"an unclosed comment", "/*" + repeatedText("*", size), "", 0},
        {"nested brackets in a value", "color: 'x' " + repeatedText("(", size), "'x' ((", size},
        {"one long name", repeatedText("a", size) + ": red", "", 0},
        {"one long value", "color: " + repeatedText("b", size), "bbb", size},
        {"colons and semicolons", repeatedText(":;", size) + "\ncolor: green", "green", 0},
    };
    for (const auto& c : cases) {
        Styles styles;
        // The lambda captures styles by reference, so the parse result is read here after
        // onASmallStack has returned.
        vok::testing::onASmallStack([&] { parseStyle(styles, c.style.c_str(), false); });
        const std::string color = styles[COLOR].c_str();
        // When atLeast is nonzero, the value ran on to the end of the input: for example, the
        // nested-brackets case keeps "'x' " followed by every '('.
        if (c.atLeast == 0) {
            EXPECT_EQ(color, c.color) << c.what;
        } else {
            EXPECT_TRUE(color.starts_with(c.color)) << c.what;
            EXPECT_GE(color.size(), c.atLeast) << c.what;
        }
    }
}
