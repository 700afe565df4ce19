// HTML elements: pages in the HTML page mode byte for byte, content model, attributes, text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../xml/Node.h"
#include "../xml/texts.h"
#include "../xml/xmllint.h"
#include "vok/html/document.h"
#include "vok/html/text.h"
#include "vok/xml/XmlText.h"

using namespace vok::html;
using vok::STRING;
using vok::xml::Element;

namespace {

// The page the HTTP service answers a message with.
std::unique_ptr<HTML> messagePage(const STRING& message) {
    // The page holds only what is added here; getHead and getBody make HEAD and BODY on first use,
    // as the removal test below shows. Size 7 is what yields the font-size:300% in the expected
    // pages.
    auto page = std::make_unique<HTML>();
    page->getHead()->addObject(new TITLE(message));
    // The run's constructor turns each line feed of the message into a BR, while TITLE keeps the
    // raw text: for "a\nb" the title is a\nb but the span holds a\n<BR>b.
    auto* text = new HTML_TEXT(message);
    text->size = 7;
    page->getBody()->addObject(text);
    return page;
}

// The cases are a plain message, a line feed, and a high byte with markup characters and CR LF. In
// the last case title and body both escape the byte and the angle brackets. The title keeps \r\n,
// while the body drops the CR and ends on a BR with no text after it.
TEST(HtmlPage, MessagePagesByteForByte) {
    const struct {
        const char* message;
        const char* expected;
    } cases[] = {
        {"Not Found",
         "<HTML><HEAD><TITLE>Not Found</TITLE></HEAD>\n"
         "<BODY><SPAN  style=\"font-size:300%;\">Not Found</SPAN></BODY></HTML>"},
        {"a\nb",
         "<HTML><HEAD><TITLE>a\nb</TITLE></HEAD>\n"
         "<BODY><SPAN  style=\"font-size:300%;\">a\n<BR>b</SPAN></BODY></HTML>"},
        {"F\xFCr <alle>\r\n",
         "<HTML><HEAD><TITLE>F&uuml;r &lt;alle&gt;\r\n</TITLE></HEAD>\n"
         "<BODY><SPAN  style=\"font-size:300%;\">F&uuml;r &lt;alle&gt;\n<BR></SPAN></BODY></HTML>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto page = messagePage(c.message);
        // Mode 3 output is compared byte for byte, including the single line feed after </HEAD>
        // and the two blanks after SPAN, which a run without stored attributes writes. Mode 1
        // output is only checked for well-formedness.
        EXPECT_EQ(std::string(page->generate(3).c_str()), c.expected);
        EXPECT_TRUE(isWellFormed(page->generate(1)));
    }
}

// The title constructor fills HEAD at once, and a bgcolor on BODY also yields a generated style
// attribute holding background-color.
TEST(HtmlPage, TitleConstructorAndBodyStyle) {
    HTML page(STRING("T"));
    page.getBody()->setAttribute("bgcolor", "red");
    EXPECT_EQ(
        std::string(page.generate(3).c_str()),
        "<HTML><HEAD><TITLE>T</TITLE></HEAD>\n<BODY bgcolor=\"red\" style=\"background-color:red;\"></BODY></HTML>");
    EXPECT_TRUE(isWellFormed(page.generate(1)));
    // A default page starts with no children; HEAD and BODY appear only when asked for.
    EXPECT_EQ(HTML().getNumObjects(), 0);
}

// Attributes are written in the order they were set, followed by a generated style. That style is
// built from bgcolor, valign, align, width and height in that fixed order, whatever the order of
// setting, with the uneven blanks the expected strings pin. A style set by hand suppresses the
// generated one, and no attributes at all give a bare tag.
TEST(HtmlAttributes, GeneratedStyle) {
    const struct {
        std::vector<std::pair<const char*, const char*>> attributes;
        const char* expected;
    } cases[] = {
        {{{"bgcolor", "red"}}, "<BODY bgcolor=\"red\" style=\"background-color:red;\"></BODY>"},
        {{{"style", "color:blue"}, {"bgcolor", "red"}}, "<BODY style=\"color:blue\" bgcolor=\"red\"></BODY>"},
        {{{"height", "6"}, {"width", "5"}, {"align", "left"}, {"valign", "top"}, {"bgcolor", "red"}},
         "<BODY height=\"6\" width=\"5\" align=\"left\" valign=\"top\" bgcolor=\"red\" "
         "style=\"background-color:red; vertical-align:top;  text-align:left;  width:5;  height:6;\"></BODY>"},
        {{}, "<BODY></BODY>"},
    };
    for (const auto& c : cases) {
        BODY body;
        for (const auto& [name, value] : c.attributes) body.setAttribute(name, value);
        EXPECT_EQ(std::string(body.generate(3).c_str()), c.expected);
    }
}

// A run with no flags and size 0 writes bare text. Otherwise it is wrapped in a SPAN whose style
// lists italic, underline, bold and size in that order. Size 9 gives the same 300% that 7 gives in
// the page tests, -3 gives 0%, 1 gives 66% and 4 gives 112%.
TEST(HtmlText, FontSettings) {
    const struct {
        bool bold, underline, italic;
        int size;
        const char* expected;
    } cases[] = {
        {false, false, false, 0, "x"},
        {false, false, false, 9, "<SPAN  style=\"font-size:300%;\">x</SPAN>"},
        {false, false, false, -3, "<SPAN  style=\"font-size:0%;\">x</SPAN>"},
        {false, false, false, 1, "<SPAN  style=\"font-size:66%;\">x</SPAN>"},
        {true, false, true, 0, "<SPAN  style=\"font-style:italic;font-weight:bold;\">x</SPAN>"},
        {true, true, true, 4,
         "<SPAN  style=\"font-style:italic;text-decoration:underline;font-weight:bold;"
         "font-size:112%;\">x</SPAN>"},
    };
    for (const auto& c : cases) {
        HTML_TEXT text(STRING("x"));
        text.bold = c.bold;
        text.underline = c.underline;
        text.italic = c.italic;
        text.size = c.size;
        EXPECT_EQ(std::string(text.generate(3).c_str()), c.expected);
        // clone returns a new Element that the caller owns, held here by unique_ptr, and it must
        // carry all four font settings.
        std::unique_ptr<Element> copy(text.clone());
        EXPECT_EQ(std::string(copy->generate(3).c_str()), c.expected) << "clone keeps the font";
    }
}

// A stored style attribute is not merged with the font style: both are written, each as its own
// style attribute with one blank before it.
TEST(HtmlText, StoredStyleAndFontWriteTwoStyles) {
    HTML_TEXT text(STRING("x"));
    text.setAttribute("style", "color:red");
    text.bold = true;
    EXPECT_EQ(std::string(text.generate(3).c_str()), "<SPAN style=\"color:red\" style=\"font-weight:bold;\">x</SPAN>");
}

// Whether a child is allowed depends on the parent's type and on the child's tag, which is matched
// in any case and with prefixes. For TITLE it also depends on the run's font settings.
TEST(HtmlContentModel, ValidChildren) {
    BODY body;
    HEAD head;
    TITLE title;
    LINE_BREAK lineBreak;
    // Bold makes this run write a SPAN, which TITLE refuses; plain has no settings and writes bare
    // text, which TITLE takes.
    HTML_TEXT span;
    span.bold = true;
    HTML_TEXT plain;
    // These elements are made from a tag name alone; empty has the empty tag, which HEAD refuses.
    Node p("P"), table("table"), rect("svg:rect"), empty("");
    // A second TITLE is needed because title itself is a parent in the cases below.
    TITLE titleChild;
    vok::xml::Comment comment("c");
    vok::xml::PCData text("t");
    LINE_BREAK br;

    const struct {
        const char* description;
        vok::html::HtmlBase& parent;
        Element& child;
        bool valid;
    } cases[] = {
        {"BODY takes P", body, p, true},
        {"BODY takes table in any case", body, table, true},
        {"BODY takes prefixed tags", body, rect, true},
        {"BODY takes comments", body, comment, true},
        {"BODY takes text", body, text, true},
        {"BODY takes SPAN", body, span, true},
        {"BODY refuses TITLE", body, titleChild, false},
        {"LINE_BREAK refuses comments", lineBreak, comment, false},
        {"LINE_BREAK refuses text", lineBreak, text, false},
        {"HEAD takes TITLE", head, titleChild, true},
        {"HEAD refuses text", head, text, false},
        {"HEAD refuses an empty tag", head, empty, false},
        {"TITLE takes text", title, text, true},
        {"TITLE takes a plain text run", title, plain, true},
        {"TITLE refuses a SPAN", title, span, false},
        {"TITLE refuses BR", title, br, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.parent.isValidChild(&c.child), c.valid) << c.description;
}

// getValidChildTags appends to the array it is given and keeps what was already there, so the
// stale first entry must survive. TITLE and LINE_BREAK each append one empty tag.
TEST(HtmlContentModel, ValidChildTagsAreAppended) {
    const struct {
        std::unique_ptr<HtmlBase> element;
        std::vector<std::string> tags;
    } cases[] = {
        {std::make_unique<HTML>(), {"stale", "HEAD", "BODY", "FRAMESET"}},
        {std::make_unique<HEAD>(), {"stale", "BASE", "ISINDEX", "LINK", "META", "OBJECT", "SCRIPT", "STYLE", "TITLE"}},
        {std::make_unique<TITLE>(), {"stale", ""}},
        {std::make_unique<LINE_BREAK>(), {"stale", ""}},
    };
    for (const auto& c : cases) {
        vok::ArrayOfStrings tags;
        tags.push(STRING("stale"));
        c.element->getValidChildTags(tags);
        EXPECT_EQ(texts(tags), c.tags) << c.element->getTag().c_str();
    }
    // The BODY and HTML_TEXT lists are long, so only their counts are pinned. The second call
    // appends 39 more to the 65 already there, giving 104.
    vok::ArrayOfStrings tags;
    BODY().getValidChildTags(tags);
    EXPECT_EQ(tags.getCount(), 65u);
    HTML_TEXT().getValidChildTags(tags);
    EXPECT_EQ(tags.getCount(), 65u + 39u);
}

// Event attributes such as ONCLICK match in any case, while xmlns and xmlns:-prefixed names are
// accepted only in lower case. clear belongs to LINE_BREAK and bgcolor to BODY.
TEST(HtmlAttributes, ValidAttributes) {
    LINE_BREAK br;
    BODY body;
    const struct {
        HtmlBase& element;
        const char* name;
        bool valid;
    } cases[] = {
        {br, "clear", true},     {br, "ONCLICK", true},  {br, "xmlns:x", true},
        {br, "xmlns", true},     {br, "XMLNS", false},   {br, "href", false},
        {body, "bgcolor", true}, {body, "clear", false}, {body, "onkeyup", true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.element.isValidAttribute(c.name), c.valid) << c.name;

    // The names are appended after stale, so 18 entries mean 17 LINE_BREAK attribute names,
    // beginning with clear and id. ASSERT stops the test before a short list is indexed.
    vok::ArrayOfStrings names;
    names.push(STRING("stale"));
    br.getValidAttributes(names);
    ASSERT_EQ(names.getCount(), 18u);
    EXPECT_STREQ(names[1].c_str(), "clear");
    EXPECT_STREQ(names[2].c_str(), "id");
}

// Children with an empty tag are text and are shown by their value; all others are shown by their
// tag, so a run reads like ["a", "BR", "b"].
std::vector<std::string> childTexts(const Element& element) {
    std::vector<std::string> result;
    for (int i = 0; i < element.getNumObjects(); ++i) {
        const Element* child = element.getElement(i);
        result.emplace_back(child->getTag().isEmpty() ? child->getValue(0).c_str() : child->getTag().c_str());
    }
    return result;
}

// With conversion, each line feed becomes a BR child and a CR before it is dropped. Text between
// two breaks is kept even when empty, as in a\n\nb, but nothing follows a final break, and empty
// input adds no child. Without conversion the line feed stays inside one text child.
TEST(HtmlText, AddTextWithLineBreaks) {
    const struct {
        const char* text;
        bool convert;
        std::vector<std::string> children;
    } cases[] = {
        {"a\n\nb", true, {"a", "BR", "", "BR", "b"}},
        {"a\r\nb\n", true, {"a", "BR", "b", "BR"}},
        {"", true, {}},
        {"a\nb", false, {"a\nb"}},
    };
    for (const auto& c : cases) {
        HTML_TEXT run;
        run.addText(c.text, c.convert);
        EXPECT_EQ(childTexts(run), c.children) << c.text;
    }
}

// TITLE refuses BR, so addText adds no BR. Where it would stand, a text child holding the refusal
// message appears, and the text on both sides is still added.
TEST(HtmlText, RefusedLineBreaksLeaveMessagesAndAreFreed) {
    TITLE title;
    title.addText("a\nb", true);
    EXPECT_EQ(childTexts(title), (std::vector<std::string>{"a", "Invalid object found: BR within TITLE\n", "b"}));
}

// getHead and getBody return the same object on each call while it is a child. removeObject hands
// the element back for the caller to delete. Asking again then makes a new HEAD at index 0 and a
// new BODY at index 1, two children in all.
TEST(HtmlPage, HeadAndBodyAreMadeAgainAfterRemoval) {
    HTML page;
    HEAD* head = page.getHead();
    BODY* body = page.getBody();
    EXPECT_EQ(page.getHead(), head);
    delete page.removeObject(head);
    delete page.removeObject(body);
    HEAD* newHead = page.getHead();
    BODY* newBody = page.getBody();
    EXPECT_EQ(page.indexOf(newHead), 0);
    EXPECT_EQ(page.indexOf(newBody), 1);
    EXPECT_EQ(page.getNumObjects(), 2);
}

}  // namespace
