// Element text in the four output modes: tags, line-feed layout, entities, comments, CDATA.
// Every XML text is also read by xmllint, which must find it well-formed.
#include <gtest/gtest.h>

#include <memory>

#include "Node.h"
#include "vok/xml/XmlText.h"
#include "vok/xml/encode.h"
#include "xmllint.h"

using vok::STRING;
using vok::xml::CData;
using vok::xml::Comment;
using vok::xml::Element;
using vok::xml::PCData;

namespace {

// Always a simple tag: expected "<s>" with no end tag in modes 0, 2 and 3, and "<s />" in mode 1.
class SimpleNode : public Node {
public:
    using Node::Node;
    bool isSimpleTag() const override { return true; }
};

// Keeps raw text: the script case expects its content on its own line, encoded only in mode 1.
class RawNode : public Node {
public:
    using Node::Node;
    bool keepsRawText() const override { return true; }
};

using Tree = std::unique_ptr<Element>;

// A childless Node returned through its Element base.
Tree leaf(const char* tag) { return std::make_unique<Node>(tag); }

// Adds the children in list order, as raw pointers from new; the test keeps no other handle on
// them.
Tree withChildren(Tree root, std::initializer_list<Element*> children) {
    for (Element* child : children) root->addObject(child);
    return root;
}

// build makes a fresh tree per run (captureless lambdas convert to it); expected is indexed by the
// mode given to generate.
struct OutputCase {
    const char* description;
    Tree (*build)();
    const char* expected[4];  // UTF-8, per mode; null: not checked in that mode
};

const OutputCase outputCases[] = {
    {"empty element", [] { return leaf("e"); }, {"<e />", "<e />", "<e />", "<e></e>"}},
    {"void HTML tags in any case",
     [] {
         // Void tags match in any case: mode 3 writes all four without end tags, with line feeds
         // between them but none after <r> or before </r>.
         return withChildren(leaf("r"), {new Node("img"), new Node("Hr"), new Node("LINK"), new Node("meta")});
     },
     {"<r><img /><Hr /><LINK /><meta /></r>", nullptr, nullptr, "<r><img>\n<Hr>\n<LINK>\n<meta></r>"}},
    {"simple tag", [] { return Tree(new SimpleNode("s")); }, {"<s>", "<s />", "<s>", "<s>"}},
    {"text with an ampersand, no line feed around it",
     [] { return withChildren(leaf("p"), {new PCData("a & b")}); },
     {"<p>a & b</p>", "<p>a &amp; b</p>", "<p>a &amp; b</p>", "<p>a &amp; b</p>"}},
    {"two element children",
     [] {
         // Mode 1 puts a line feed after the start tag, between children and before the end tag;
         // modes 2 and 3 only between; mode 0 none.
         return withChildren(leaf("r"), {new Node("a"), new Node("b")});
     },
     {"<r><a /><b /></r>", "<r>\n<a />\n<b />\n</r>", "<r><a />\n<b /></r>", "<r><a></a>\n<b></b></r>"}},
    {"inline neighbours join without a line feed",
     [] {
         // The descriptions treat nodes built with true as inline: mode 2 joins i and j but breaks
         // before b.
         return withChildren(leaf("r"), {new Node("i", true), new Node("j", true), new Node("b")});
     },
     {"<r><i /><j /><b /></r>", "<r>\n<i />\n<j />\n<b />\n</r>", "<r><i /><j />\n<b /></r>", nullptr}},
    {"BR as first child and after a line feed",
     [] {
         return withChildren(leaf("r"), {new Node("BR"), new PCData("a\n"), new Node("BR"), new Node("br")});
     },
     {"<r><BR />a\n<BR /><br /></r>", nullptr, nullptr, "<r>\n<BR>a\n<BR><br></r>"}},
    {"a lone blank between block elements is dropped",
     [] {
         // With the blank there, even mode 1 writes a and b joined, unlike in the two element
         // children case.
         return withChildren(leaf("r"), {new Node("a"), new PCData(" "), new Node("b")});
     },
     {"<r><a /><b /></r>", "<r><a /><b /></r>", "<r><a /><b /></r>", nullptr}},
    {"a lone blank next to an inline element is kept",
     [] {
         return withChildren(leaf("r"), {new Node("i", true), new PCData(" "), new Node("b")});
     },
     {"<r><i /> <b /></r>", "<r><i /> <b /></r>", nullptr, nullptr}},
    {"attribute with a double quote and an ampersand",
     [] {
         Tree e = leaf("e");
         e->setAttribute("v", "say \"x\" & y")->setAttribute("w", "1");
         return e;
     },
     {"<e v=\"say 'x' & y\" w=\"1\" />", "<e v=\"say &quot;x&quot; &amp; y\" w=\"1\" />",
      "<e v=\"say &quot;x&quot; &amp; y\" w=\"1\" />", "<e v=\"say 'x' & y\" w=\"1\"></e>"}},
    {"Windows-1252 text: y diaeresis, no-break space, apostrophe",
     [] { return withChildren(leaf("p"), {new PCData("\xFF\xA0'<")}); },
     {"<p>ÿ\u00A0'<</p>", "<p>ÿ&#160;'&lt;</p>", "<p>&yuml;&nbsp;'&lt;</p>", "<p>&yuml;&nbsp;'&lt;</p>"}},
    {"UTF-8 text is encoded by character",
     [] { return withChildren(leaf("p"), {new PCData(STRING::fromUtf8("ä€\u00A0>"))}); },
     {"<p>ä€\u00A0></p>", "<p>ä€&#160;&gt;</p>", "<p>&auml;€&nbsp;&gt;</p>", nullptr}},
    {"control characters are not written in XML",
     [] {
         // Bytes 0x01, 0x1F and 0x02 vanish, tab and line feed stay, and the carriage return
         // becomes &#13;.
         Tree e = withChildren(leaf("p"), {new PCData("a\x01\x1F\tb\r\n")});
         e->setAttribute("v", "x\x02y");
         return e;
     },
     {nullptr, "<p v=\"xy\">a\tb&#13;\n</p>", nullptr, nullptr}},
    {"comments",
     [] {
         // The empty comment is omitted, bare text gains a space on each side, and mode 1 spaces
         // out adjacent hyphens, which XML forbids inside a comment.
         return withChildren(leaf("r"),
                             {new Comment(" spaced "), new Comment("bare"), new Comment(""), new Comment("a--b---c-")});
     },
     {"<r><!-- spaced --><!-- bare --><!-- a--b---c- --></r>",
      "<r>\n<!-- spaced -->\n<!-- bare -->\n<!-- a- -b- - -c- -->\n</r>", nullptr, nullptr}},
    {"CDATA sections",
     [] {
         // Mode 1 splits the closing sequence across two sections and drops 0x01; modes 0 and 3
         // write the bare content.
         return withChildren(leaf("r"), {new CData("a<b"), new CData("x]]>y\x01")});
     },
     {"<r>a<bx]]>y\x01</r>", "<r>\n<![CDATA[a<b]]>\n<![CDATA[x]]]]><![CDATA[>y]]>\n</r>", nullptr,
      "<r>a<bx]]>y\x01</r>"}},
    {"raw text content is neither encoded nor joined",
     [] { return withChildren(Tree(new RawNode("script")), {new PCData("a<b")}); },
     {"<script>\na<b\n</script>", "<script>\na&lt;b\n</script>", "<script>\na<b\n</script>", nullptr}},
    {"a text node writes its content alone",
     [] { return Tree(new PCData("a&b")); },
     {"a&b", "a&amp;b", "a&amp;b", "a&amp;b"}},
};

TEST(ElementOutput, TextPerMode) {
    for (const OutputCase& c : outputCases) {
        SCOPED_TRACE(c.description);
        const Tree tree = c.build();
        for (int mode = 0; mode < 4; ++mode) {
            if (c.expected[mode] != nullptr) {
                EXPECT_EQ(tree->generate(mode).toStdString(), c.expected[mode]) << "mode " << mode;
            }
        }
        // Wrapped, so that text nodes and several top elements form a document too.
        EXPECT_TRUE(isWellFormed("<doc>" + tree->generate(1) + "</doc>"));
    }
}

// ü gets its named entity, € has none and passes through, and the result keeps the UTF-8 mark.
TEST(ElementOutput, UTF8ResultKeepsItsMark) {
    const STRING encoded = vok::xml::encodeHtml(STRING::fromUtf8("ü€"));
    EXPECT_EQ(encoded.getCharset(), vok::CHARSET_UTF8);
    EXPECT_EQ(encoded.toStdString(), "&uuml;€");
}

struct EntityCase {
    char byte;
    const char* xml;
    const char* html;
};

TEST(EntityEncoding, SingleBytes) {
    // Among these bytes, XML encoding changes only &, <, > and 0xA0 and drops control bytes; HTML
    // also names the double quote and Latin letters and signs; 0xE3 and 0x80 stay unchanged in
    // both.
    const EntityCase cases[] = {
        {'&', "&amp;", "&amp;"},
        {'<', "&lt;", "&lt;"},
        {'>', "&gt;", "&gt;"},
        {'"', "\"", "&quot;"},
        {'\'', "'", "'"},
        {'\xA0', "&#160;", "&nbsp;"},
        {'\xE4', "\xE4", "&auml;"},
        {'\xC4', "\xC4", "&Auml;"},
        {'\xDF', "\xDF", "&szlig;"},
        {'\xA7', "\xA7", "&sect;"},
        {'\xBF', "\xBF", "&iquest;"},
        {'\xA9', "\xA9", "&copy;"},
        {'\xFF', "\xFF", "&yuml;"},
        {'\xDD', "\xDD", "&Yacute;"},
        {'\xE3', "\xE3", "\xE3"},
        {'\x80', "\x80", "\x80"},
        {'a', "a", "a"},
        {'\x01', "", "\x01"},
    };
    for (const EntityCase& c : cases) {
        // Printed as an unsigned number, since char may be signed.
        EXPECT_STREQ(vok::xml::encodeXmlChar(c.byte).c_str(), c.xml) << int(static_cast<unsigned char>(c.byte));
        EXPECT_STREQ(vok::xml::encodeHtmlChar(c.byte).c_str(), c.html) << int(static_cast<unsigned char>(c.byte));
    }
}

// Each byte from 0x20 up is HTML-encoded into a page declaring UTF-8; xmllint's HTML parser must
// give back the string's UTF-8 form plus one line feed.
TEST(EntityEncoding, HtmlReaderDecodesEveryEncodedCharacterBack) {
    STRING all;
    for (int b = 0x20; b < 256; ++b) all += static_cast<char>(b);
    const STRING page =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
        "</head><body><p>" +
        vok::xml::encodeHtml(all) + "</p></body></html>";
    const XmllintResult result = runXmllint("--html --xpath 'string(//p)'", page);
    EXPECT_EQ(result.output, all.toStdString() + "\n");
}

}  // namespace
