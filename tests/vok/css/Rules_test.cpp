/*
 * Tests CSS selector parsing and matching against the small XML page. The SelectorTest fixture
 * parses the page once per test, and selected() walks the tree depth first, in document order,
 * joining the ids of the elements that a matcher accepts. Any object with matches(const Element&)
 * can serve as a matcher; the tests pass Rules built by parseSelectors or parseRules. Other tests
 * check that unreadable selector texts empty the group, the caps of maxSelectors and maxRules,
 * specificity values, and rules read from a style sheet together with their styles.
 */
#include "vok/css/Rules.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "vok/css/TestResult.h"
#include "vok/xml/Parser.h"

using vok::STRING;
using vok::css::Selector;
using vok::xml::Element;

namespace {

// Ids of the elements a test selects; every element of the tree carries one.
const char* const page =
    "<html id='h'>\n"
    " <body id='b'>\n"
    "  <div id='d1' class='note  big'><p id='p1'>x</p><!-- c --><p id='p2' lang='de'/></div>\n"
    "  <div id='d2'>text<span id='s1'><p id='p3'/></span></div>\n"
    "  <P id='p4'/>\n"
    " </body>\n"
    "</html>";

class SelectorTest : public ::testing::Test {
protected:
    SelectorTest() {
        std::istringstream in(page);
        // The fixture's document is built anew for every TEST_F, so no test sees another test's
        // changes.
        document = vok::xml::Parser(in).readFile(false);
    }

    // Returns the matching ids separated by single blanks, or an empty string when nothing
    // matches; this lets each table row compare a single string.
    template <class Matcher>
    std::string selected(const Matcher& matcher) const {
        std::string ids;
        collect(*document, matcher, ids);
        return ids;
    }

    std::unique_ptr<vok::xml::Document> document;

private:
    // Pre-order: a child is tested before its own children, so the ids come out in source order,
    // for example "d2 s1 p3". The document node itself is never tested, which is why "*" starts
    // with h.
    template <class Matcher>
    static void collect(const Element& node, const Matcher& matcher, std::string& ids) {
        for (int i = 0; i < node.getNumObjects(); ++i) {
            const Element& child = *node.getElement(i);
            // The blank is inserted only between ids, so a single match gives "d1" with no leading
            // blank.
            if (matcher.matches(child)) ids += (ids.empty() ? "" : " ") + std::string(child.getAttribute("id").c_str());
            collect(child, matcher, ids);
        }
    }
};

}  // namespace

// The rows show that tag names are case-sensitive ("P" matches only p4) while attribute names are
// not ("LANG"). They also show that "p + p" skips the comment node between p1 and p2, that an
// unknown pseudo-class such as :hover parses but matches nothing, and that a group lists the union
// of its members' matches.
TEST_F(SelectorTest, SelectorsPickElementsOfTheTree) {
    struct {
        const char* selector;
        const char* ids;
    } const rows[] = {
        {"p", "p1 p2 p3"},
        {"P", "p4"},
        {"*", "h b d1 p1 p2 d2 s1 p3 p4"},
        {"#d1", "d1"},
        {"div.note", "d1"},
        {".big.note", "d1"},
        {".note.small", ""},
        {".not", ""},
        {"[lang]", "p2"},
        {"[lang=de]", "p2"},
        {"p[ LANG = \"de\" ]", "p2"},
        {"[lang='en']", ""},
        {"div p", "p1 p2 p3"},
        {"div > p", "p1 p2"},
        {"div>p", "p1 p2"},
        {"body > P", "p4"},
        {"html p", "p1 p2 p3"},
        {"div div p", ""},
        {"p + p", "p2"},
        {"div + div", "d2"},
        {"div + P", "p4"},
        {"div+div > span p", "p3"},
        {"p:first-child", "p1 p3"},
        {"p:hover", ""},
        {"h1, #s1,#p4", "s1 p4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.selector);
        vok::css::Rule rule;
        // ASSERT stops at the first row that fails to parse, because matching with an empty rule
        // would give misleading results.
        ASSERT_TRUE(vok::css::parseSelectors(row.selector, rule.selectors));
        EXPECT_EQ(selected(rule), row.ids);
    }
}

TEST(Selector, UnreadableSelectorsMakeTheGroupEmpty) {
    for (const char* text : {"", ",", "a,", ", a", "> a", "a >", "a > > b", "a + > b", "#", ".", "a.", "a[", "a[x",
                             "a[x=", "a[x='v]", "a[='v']", "a(b)", "a::before", "a b,c $"}) {
        SCOPED_TRACE(text);
        // Pre-filling the array with one Selector proves that a failed parse clears earlier
        // content instead of leaving it in place. The "a b,c $" case shows that one bad member
        // also discards the valid members before it.
        vok::Array<Selector> selectors;
        selectors.push(Selector());
        EXPECT_FALSE(vok::css::parseSelectors(text, selectors));
        EXPECT_TRUE(selectors.isEmpty());
    }
}

// A selector and a rule cost far more memory than their text: a group, and a style sheet, hold
// a bounded number of them, so hostile text cannot cost hundreds of times its size.
TEST(Selector, GroupsAndStyleSheetsHoldBoundedNumbers) {
    // Builds n copies of "a" joined by commas; for example, n = 3 gives "a,a,a".
    const auto group = [](std::uint32_t n) {
        std::string text = "a";
        for (std::uint32_t i = 1; i < n; ++i) text += ",a";
        return STRING(text.c_str());
    };
    vok::Array<Selector> selectors;
    EXPECT_TRUE(vok::css::parseSelectors(group(vok::css::maxSelectors), selectors));
    EXPECT_EQ(selectors.getCount(), vok::css::maxSelectors);
    // One selector past the cap fails the whole group and empties the array, even though it still
    // held maxSelectors entries from the previous call.
    EXPECT_FALSE(vok::css::parseSelectors(group(vok::css::maxSelectors + 1), selectors));
    EXPECT_TRUE(selectors.isEmpty());

    std::string sheet;
    for (std::uint32_t i = 0; i < vok::css::maxRules + 5; ++i) sheet += "a{color:red}";
    vok::css::Rules rules;
    vok::css::parseRules(rules, sheet.c_str());
    // Surplus rules are dropped silently: maxRules + 5 rules in the text leave exactly maxRules.
    EXPECT_EQ(rules.getCount(), vok::css::maxRules);

    // Past the sheet's selectors, reading ends before the rule that would pass them.
    vok::css::Rules grouped;
    // The first rule holds maxSelectors − 1 selectors. "b,c" would raise the sheet's total to
    // maxSelectors + 1, so reading ends there, and "d{}" is not read either, even though it would
    // fit.
    vok::css::parseRules(grouped, group(vok::css::maxSelectors - 1) + "{color:red} b,c{color:blue} d{}");
    ASSERT_EQ(grouped.getCount(), 1u);
    EXPECT_EQ(grouped[0].selectors.getCount(), vok::css::maxSelectors - 1);
}

// Ids count 10000, classes, attributes and pseudo-classes count 100, and tags count 1. For
// example, "ul#nav li.x" is 2 tags + 1 id + 1 class = 10102. The parts value counts the compounds
// separated by combinators.
TEST(Selector, SpecificityCountsIdsClassesAndTags) {
    struct {
        const char* selector;
        std::int32_t specificity;
        int parts;
    } const rows[] = {
        {"*", 0, 1},           {"div", 1, 1},        {"div.note", 101, 1},      {"#a", 10000, 1},
        {"a b > c + d", 4, 4}, {"[x][y=1]", 200, 1}, {"p:first-child", 101, 1}, {"ul#nav li.x", 10102, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.selector);
        vok::Array<Selector> selectors;
        ASSERT_TRUE(vok::css::parseSelectors(row.selector, selectors));
        ASSERT_EQ(selectors.getCount(), 1u);
        EXPECT_EQ(selectors[0].specificity, row.specificity);
        EXPECT_EQ(static_cast<int>(selectors[0].parts.getCount()), row.parts);
    }
}

// Only three rules survive: @import, the whole @media block (including the p rule nested in it)
// and the unreadable "a[" rule are all skipped. Comments are dropped, and selectorText keeps the
// group as written, apart from the surrounding blanks.
TEST_F(SelectorTest, StyleSheetRulesCarryTheirSelectorsAndStyles) {
    vok::css::Rules rules;
    vok::css::parseRules(rules,
                         "/* sheet */ p { color: red }\n"
                         "div.note, #s1 { margin: 0 4px; }\n"
                         "@import url(x.css);\n"
                         "@media print { p { color: blue } }\n"
                         "a[ { color: green }\n"
                         "span /* x */ { COLOR: Blue !important }");
    ASSERT_EQ(rules.getCount(), 3u);
    EXPECT_STREQ(rules[0].selectorText.c_str(), "p");
    EXPECT_STREQ(rules[0].styles[vok::css::COLOR].c_str(), "red");
    EXPECT_EQ(selected(rules[0]), "p1 p2 p3");

    EXPECT_STREQ(rules[1].selectorText.c_str(), "div.note, #s1");
    EXPECT_EQ(selected(rules[1]), "d1 s1");
    EXPECT_STREQ(rules[1].styles[vok::css::MARGIN_RIGHT].c_str(), "4px");
    // MARGIN_RIGHT comes from expanding "margin: 0 4px", so it carries the fromShorthand flag.
    EXPECT_EQ(rules[1].styles[vok::css::MARGIN_RIGHT].fromShorthand, 1);

    EXPECT_STREQ(rules[2].selectorText.c_str(), "span");
    // The property name "COLOR" is matched without regard to case, but the value keeps its own
    // case, and !important sets the flag.
    EXPECT_STREQ(rules[2].styles[vok::css::COLOR].c_str(), "Blue");
    EXPECT_EQ(rules[2].styles[vok::css::COLOR].important, 1);
    // Parsing into a standalone Rules object adds nothing to the fixture document's own style
    // rules.
    EXPECT_TRUE(document->styleRules.isEmpty());
}

// The registry starts empty and its lock is free.
TEST(TestResultRegistry, StartsEmptyWithAFreeLock) {
    // This test pushes an entry at its end, so the registry is empty only for checks that run
    // before it in the same process.
    EXPECT_TRUE(vok::testResults().isEmpty());
    EXPECT_EQ(vok::testResults().getGrowthStep(), 32u);
    EXPECT_TRUE(vok::testNameStack().isEmpty());
    EXPECT_EQ(vok::testNameStack().getGrowthStep(), 32u);
    // The lock is released straight away, so that later users can take it.
    ASSERT_TRUE(vok::testResultLock().lock(0));
    vok::testResultLock().unlock();
    vok::testResults().push({true, "recorded"});
    EXPECT_STREQ(vok::testResults()[0].message.c_str(), "recorded");
}
