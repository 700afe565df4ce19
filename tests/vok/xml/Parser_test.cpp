/*
 * Tests the XML parser by reading text from memory or from files. Each test compares the tree, as
 * written by dumpTree, and the collected messages with expected values. parse() wraps one run: it
 * reads an istringstream under the name memory.xml, installs an optional factory first, and copies
 * getErrors() into std::strings. Table-driven cases cover recovery from bad end tags, entities and
 * references, blanks, comments, instructions, the declaration and character sets. Further tests
 * cover shared strings, factories with content rules, bounds on depth, messages and nodes, random
 * damage, and hostile input on a small stack.
 */
#include "../repeatedText.h"
#include "vok/xml/Parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../SmallStack.h"
#include "../TemporaryDirectory.h"
#include "dumpTree.h"
#include "vok/exceptions.h"
#include "vok/xml/Any.h"
#include "vok/xml/XmlText.h"
#include "vok/xml/xmlCharacters.h"

using vok::testing::repeatedText;

using vok::STRING;
using vok::xml::Element;
using vok::xml::Parser;

namespace {

// Keeps the errors as std::string so gtest can compare whole lists against expected vectors and
// print them.
struct Parsed {
    std::unique_ptr<vok::xml::Document> document;
    std::vector<std::string> errors;
};

// Runs one Parser over the text under the name memory.xml. A given factory is installed before
// readFile, so every element read is made by it.
Parsed parse(const std::string& text, bool keepBlanks = false, std::unique_ptr<vok::xml::Factory> factory = nullptr) {
    std::istringstream in(text);
    Parser parser(in, "memory.xml");
    if (factory) parser.setFactory(std::move(factory));
    Parsed result{parser.readFile(keepBlanks), {}};
    for (const STRING& error : parser.getErrors()) result.errors.emplace_back(error.c_str());
    return result;
}

// Follows first children down until one has none, which for these documents is the text or CDATA
// inside the element.
const Element& firstText(const Element& element) {
    const Element* node = &element;
    while (node->getNumObjects() > 0) node = node->getElement(0);
    return *node;
}

// One parse: the input, the expected dumpTree output, and the expected messages in order, each
// starting with line.column.
struct Case {
    const char* what;
    std::string input;
    const char* tree;  // the document's dump
    std::vector<std::string> errors;
};

// Messages about a text carry the position where the text ends, so all four bad references in one
// text report 1.52. A mismatched end tag reports where it ends: in <a><b></a>, that is column 10.
// A CR LF pair counts as one line end. References that decode to nothing, such as &#x41; or
// &euro;, vanish silently, while a malformed entity stays as text with a message. Small negative
// references wrap: -191 + 256 = 65 and -447 + 512 = 65, both A.
const Case cases[] = {
    {"attributes in both quotes, entity in text", "<a x=\"1\" y='2'>t &amp; u</a>", "{a(x=1,y=2){\"t & u\"}}", {}},
    {"end tag of the parent ends both",
     "<a><b></a>",
     "{a{b}}",
     {"1.10: end tag </a> does not match start tag <b>", "1.10: --> terminating parent"}},
    {"unknown end tag is ignored",
     "<a></c>",
     "{a}",
     {"1.7: end tag </c> does not match start tag <a>", "1.7: --> ignoring", "1.7: a was not terminated correctly"}},
    {"stray end tag at the top",
     "</x><a/>",
     "{a}",
     {"1.4: end tag </x> does not match start tag <>", "1.4: --> ignoring"}},
    {"positions count lines",
     "<a>\n  <b>\n</a>",
     "{a{b}}",
     {"3.4: end tag </a> does not match start tag <b>", "3.4: --> terminating parent"}},
    {"CR LF counts as one line end",
     "<a>\r\n<b>\r\n</c>\r\n</b></a>",
     "{a{b{\"\n\"}}}",
     {"3.4: end tag </c> does not match start tag <b>", "3.4: --> ignoring"}},
    {"unterminated element",
     "<a><b>text",
     "{a{b{\"text\"}}}",
     {"1.10: b was not terminated correctly", "1.10: a was not terminated correctly"}},
    {"blank-only content is kept", "<a>   </a>", "{a{\"   \"}}", {}},
    {"blanks beside an element are dropped", "<a> <b/> </a>", "{a{b}}", {}},
    {"text is trimmed", "<a>\n  some text\n</a>", "{a{\"some text\"}}", {}},
    {"decimal reference, hex and unknown entities", "<a>&#65;&#x41;&euro;&quot;&apos;B</a>", "{a{\"A\"'B\"}}", {}},
    {"small references wrap modulo 256", "<a>&#-191;&#-447;</a>", "{a{\"AA\"}}", {}},
    {"references beyond U+10FFFF and to no XML character are errors, never wrapped",
     "<a>&#4294967361;&#18446744073709551681;&#65534;&#1;b</a>",
     "{a{\"b\"}}",
     {"1.52: Invalid character reference &#4294967361;", "1.52: Invalid character reference &#18446744073709551681;",
      "1.52: Invalid character reference &#65534;", "1.52: Invalid character reference &#1;"}},
    {"control characters are dropped", "<a x='1\x02'>x\x01y&#-250;</a>", "{a(x=1){\"xy\"}}", {}},
    {"references above 255 name characters, the text turns UTF-8 for one 1252 lacks",
     "<a>\xE4&#8364;&#321;</a>",
     "{a{\"\xC3\xA4\xE2\x82\xAC\xC5\x81\"}}",
     {}},
    {"entity with a blank before the semicolon", "<a>a &b c;</a>", "{a{\"a &b c;\"}}", {"1.10: Invalid entity &b "}},
    {"entity without semicolon at the end", "<a>x &amp</a>", "{a{\"x &amp\"}}", {"1.9: Invalid entity &amp"}},
    {"entities in attribute values", "<a v=\"&lt;&gt;&amp;&#34;\"/>", "{a(v=<>&\")}", {}},
    {"comment, CDATA", "<a><!-- x --><![CDATA[a<b]]></a>", "{a{!-- x --,CDATA[a<b]}}", {}},
    {"empty comment", "<a><!----></a>", "{a{!----}}", {}},
    {"comment holding > and --", "<a><!-- a > b -- c --></a>", "{a{!-- a > b -- c --}}", {}},
    {"DOCTYPE with internal subset", "<!DOCTYPE r [<!ELEMENT r ANY>]>\n<r/>", "{DOCTYPE[ r [<!ELEMENT r ANY>]],r}", {}},
    // The '>' that ends the unknown construct is read as text.
    {"unknown <! construct is dropped", "<r><!FOO>x</r>", "{r{\">x\"}}", {}},
    {"processing instruction keeps >", "<?pi a > b?><r/>", "{?pi[a > b],r}", {}},
    {"the blanks around an instruction's body are not part of it", "<?pi \t x y  ?><r/>", "{?pi[x y],r}", {}},
    {"empty processing instruction", "<?pi?><r/>", "{?pi[],r}", {}},
    {"stylesheet without attributes", "<?xml-stylesheet?><r/>", "{?xml-stylesheet(type=text/xsl,href=),r}", {}},
    {"stylesheet attributes keep their order",
     "<?xml-stylesheet href=\"x.xsl\" type=\"text/css\"?><r/>",
     "{?xml-stylesheet(type=text/css,href=x.xsl),r}",
     {}},
    {"declaration overrides its presets",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>",
     "{?xml(version=1.0,encoding=UTF-8),r}",
     {}},
    {"upper-case declaration", "<?XML version=\"1.1\"?><r/>", "{?xml(version=1.1,encoding=iso-8859-1),r}", {}},
    {"end tags match without regard to case", "<Table><Row></ROW></TABLE>", "{Table{Row}}", {}},
    {"unquoted value takes the next quoted one", "<a x=1 y=\"2\">t</a>", "{a(x=2){\"t\"}}", {}},
    {"names stop at punctuation", "<a b='1'/><c/>", "{a(b=1),c}", {}},
    {"namespace prefixes are kept", "<x:a xmlns:x=\"u\"><x:b/></x:a>", "{x:a(xmlns:x=u){x:b}}", {}},
    {"text at document level", "hello<r/>", "{\"hello\",r}", {}},
    {"unterminated comment makes nothing", "<r/><!-- open", "{r}", {}},
    {"unterminated instruction makes nothing", "<r/><?pi open", "{r}", {}},
    {"element cut off at the end is not made", "<r><a", "{r}", {"1.5: r was not terminated correctly"}},
    {"NUL bytes are dropped", std::string("<a>x\0y</a>", 10), "{a{\"xy\"}}", {}},
};

}  // namespace

// Each case parses with blanks dropped, and SCOPED_TRACE puts its description on any failure.
TEST(Parser, DocumentsGiveTreesAndMessages) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed parsed = parse(c.input);
        EXPECT_EQ(dumpTree(*parsed.document), c.tree);
        EXPECT_EQ(parsed.errors, c.errors);
    }
}

// With keepBlanks, blank texts inside an element stay and texts are not trimmed, but blanks around
// the top element still go.
TEST(Parser, KeepBlanksKeepsBlankTextsInsideElementsOnly) {
    EXPECT_EQ(dumpTree(*parse(" <a> <b/> </a> ", true).document), "{a{\" \",b,\" \"}}");
    EXPECT_EQ(dumpTree(*parse("<a>\n  x\n</a>", true).document), "{a{\"\n  x\n\"}}");
}

// The document takes the stream's name. Each element read is an Any whose parent is the document,
// added without content checks.
TEST(Parser, DocumentIsNamedAfterTheSourceAndOwnsItsTree) {
    const Parsed parsed = parse("<a/>");
    EXPECT_STREQ(parsed.document->getFileName().c_str(), "memory.xml");
    const Element* a = parsed.document->getElement(0);
    ASSERT_NE(dynamic_cast<const vok::xml::Any*>(a), nullptr);
    EXPECT_EQ(a->parent, parsed.document.get());
    EXPECT_TRUE(a->unchecked);
}

// A text is UTF-8 only when the declaration says so and the text holds a byte above 127. Without a
// declaration or an encoding, the text is ANSI, and plain ASCII text is ASCII whatever was
// declared. In every case the bytes are kept as read.
TEST(Parser, CharacterSetOfTextsFollowsTheDeclaration) {
    const std::string umlaut = "<a>\xC3\xA4</a>";
    struct {
        std::string input;
        int charset;
        int length;
    } const rows[] = {
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>" + umlaut, vok::CHARSET_UTF8, 2},
        {umlaut, vok::CHARSET_ANSI, 2},
        {"<?xml version=\"1.0\"?>" + umlaut, vok::CHARSET_ANSI, 2},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a>plain</a>", vok::CHARSET_ASCII, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        const Parsed parsed = parse(row.input);
        // The element holding the text is the last one at document level, after the declaration
        // when there is one.
        const STRING text = firstText(*parsed.document->getElement(parsed.document->getNumObjects() - 1)).getValue(0);
        EXPECT_EQ(text.getCharset(), row.charset);
        EXPECT_EQ(text.length(), row.length);
        EXPECT_EQ(std::string(text.c_str()).substr(text.length() - 2), row.length == 2 ? "\xC3\xA4" : "in");
    }
}

TEST(Parser, DecodedHighCharactersFollowTheTextsEncoding) {
    // &nbsp; and &#228; are Windows-1252 characters; a UTF-8 text gets their UTF-8 form.
    const Parsed utf8 = parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>&#228;&nbsp;x</a>");
    const STRING text = firstText(*utf8.document->getElement(1)).getValue(0);
    EXPECT_EQ(text.getCharset(), vok::CHARSET_UTF8);
    EXPECT_STREQ(text.c_str(), "\xC3\xA4\xC2\xA0x");

    const Parsed ansi = parse("<a>&#228;&nbsp;x</a>");
    // Without a declaration the text is ANSI, and the same characters stay single bytes.
    EXPECT_STREQ(firstText(*ansi.document->getElement(0)).getValue(0).c_str(), "\xE4\xA0x");
}

// Calls decodeEntity directly, on a parser over an empty stream; 0 means not decoded. Names are
// case-sensitive, hex forms and values above 255 give 0, and a sign is accepted, so -1 wraps to
// 0xFF. Digits end at the first non-digit, so &#67x; gives C.
TEST(Parser, DecodeEntityTable) {
    std::istringstream in;
    Parser parser(in);
    struct {
        const char* entity;
        char expected;
    } const rows[] = {
        {"&amp;", '&'},  {"&lt;", '<'},     {"&gt;", '>'}, {"&nbsp;", '\xA0'}, {"&quot;", '"'}, {"&apos;", '\''},
        {"&AMP;", 0},    {"&euro;", 0},     {"&;", 0},     {"&amp", 0},        {"&#65;", 'A'},  {"&#x41;", 0},
        {"&#+66;", 'B'}, {"&#-1;", '\xFF'}, {"&#256;", 0}, {"&#;", 0},         {"&#67x;", 'C'},
    };
    for (const auto& row : rows) EXPECT_EQ(parser.decodeEntity(row.entity), row.expected) << row.entity;
}

// Equal tag names read from one document point at the same buffer.
TEST(Parser, EqualNamesShareOneString) {
    const Parsed parsed = parse("<r><a x='1'/><a x='2'/></r>");
    const Element* r = parsed.document->getElement(0);
    EXPECT_EQ(r->getElement(0)->getTag().getBuffer(), r->getElement(1)->getTag().getBuffer());
}

// Short attribute values are shared like names; a value changed on one element stays there, and
// equal bytes read under another encoding are another text.
TEST(Parser, EqualValuesShareOneStringYetStayApart) {
    // A second declaration in the middle switches the encoding for what follows, so the last a
    // reads the same bytes as UTF-8.
    const Parsed parsed = parse(
        "<r><a x='yes' y='\xC3\xA4'/><a x='yes'/>"
        "<?xml version='1.0' encoding='UTF-8'?><a y='\xC3\xA4'/></r>");
    Element* r = parsed.document->getElement(0);
    Element* first = r->getElement(0);
    Element* second = r->getElement(1);
    EXPECT_EQ(first->getAttribute("x").getBuffer(), second->getAttribute("x").getBuffer());
    // Changing the shared value on first gives first its own text, while second still sees yes.
    first->setAttributeValue(0, "no");
    EXPECT_STREQ(first->getAttribute("x").c_str(), "no");
    EXPECT_STREQ(second->getAttribute("x").c_str(), "yes");

    const STRING ansi = first->getAttribute("y");
    const STRING utf8 = r->getElement(3)->getAttribute("y");
    EXPECT_STREQ(ansi.c_str(), utf8.c_str());
    EXPECT_EQ(ansi.getCharset(), vok::CHARSET_ANSI);
    EXPECT_EQ(utf8.getCharset(), vok::CHARSET_UTF8);
}

// An unopenable path throws as soon as the Parser is made, before any read.
TEST(Parser, ReadsFilesAndRaisesForUnopenableOnes) {
    EXPECT_THROW(Parser("/nonexistent/folder/file.xml"), vok::OpenReadError);

    TemporaryDirectory folder;
    // Written in binary so that the CR LF line ends and the single high bytes reach the parser
    // unchanged.
    std::ofstream(folder.path("s.xml"), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\r\n<DATABASE>\r\n<T "
           "n=\"Gr\xF6\xDF\xE9\"/>\r\n</DATABASE>\r\n";
    Parser parser(folder.string("s.xml"));
    const std::unique_ptr<vok::xml::Document> document = parser.readFile(false);
    EXPECT_EQ(document->getFileName(), folder.string("s.xml"));
    // The attribute's bytes are kept as read, with no conversion, and are marked ANSI.
    EXPECT_EQ(dumpTree(*document), "{?xml(version=1.0,encoding=iso-8859-1),DATABASE{T(n=Gr\xF6\xDF\xE9)}}");
    EXPECT_EQ(document->getElement(1)->getElement(0)->getAttribute("n").getCharset(), vok::CHARSET_ANSI);
    EXPECT_TRUE(parser.getErrors().isEmpty());
}

namespace {

// Elements with their own content rules, made by a factory of the test's own.
class Picky : public vok::xml::Any {
public:
    Picky(const STRING& tag, const char* allowed) : Any(tag), allowed(allowed) {}
    bool isValidChild(Element* child) override { return child->getTag() == allowed; }

private:
    const char* allowed;
};

// Asks for raw content, which the parser stores as one CDATA child up to the matching end tag.
class RawText : public vok::xml::Any {
public:
    using Any::Any;
    bool keepsRawText() const override { return true; }
};

// Marks a tag that takes no content, so what follows it becomes its siblings.
class Simple : public vok::xml::Any {
public:
    using Any::Any;
    bool isSimpleTag() const override { return true; }
};

// doc takes only list, and list takes only item; script keeps raw text and br takes nothing. Every
// other tag falls back to the base Factory.
class RuleFactory : public vok::xml::Factory {
public:
    std::unique_ptr<Element> createElement(const STRING& tag) override {
        if (tag == "doc") return std::make_unique<Picky>(tag, "list");
        if (tag == "list") return std::make_unique<Picky>(tag, "item");
        if (tag == "script") return std::make_unique<RawText>(tag);
        if (tag == "br") return std::make_unique<Simple>(tag);
        return Factory::createElement(tag);
    }
};

}  // namespace

TEST(Parser, FactoryElementsRuleTheirContent) {
    // A refused element goes up to an ancestor that takes it, so the later </list> finds doc open
    // and is ignored. When no ancestor takes it, the element stays put with a message. Text where
    // none is allowed is dropped. Raw text ends at an end tag matched without regard to case, even
    // with a blank before >, and is trimmed.
    const Case rows[] = {
        {"refused element goes up to the parent that takes it",
         "<doc><list><item/><list/></list></doc>",
         "{doc{list{item},list}}",
         {"1.23: <list> is not allowed within <list>", "1.32: end tag </list> does not match start tag <doc>",
          "1.32: --> ignoring"}},
        {"refused element stays when the parent refuses it too",
         "<doc><list><para/></list></doc>",
         "{doc{list{para}}}",
         {"1.16: <para> is not allowed within <list>"}},
        {"text where none is allowed", "<doc>text<list/></doc>", "{doc{list}}", {"1.9: PCDATA not allowed here"}},
        {"raw text up to the end tag in any case",
         "<r><script> if (a<b && c) </SCRIPT ><x/></r>",
         "{r{script{CDATA[if (a<b && c)]},x}}",
         {}},
        {"raw text without end tag",
         "<script>a<b",
         "{script{CDATA[a<b]}}",
         {"1.11: script was not terminated correctly"}},
        {"simple tags take no content", "<p>a<br>b</p>", "{p{\"a\",br,\"b\"}}", {}},
    };
    for (const Case& c : rows) {
        SCOPED_TRACE(c.what);
        // Each row parses through a fresh RuleFactory, handed over to the parser.
        const Parsed parsed = parse(c.input, false, std::make_unique<RuleFactory>());
        EXPECT_EQ(dumpTree(*parsed.document), c.tree);
        EXPECT_EQ(parsed.errors, c.errors);
    }
}

// A hundred thousand nested <a> tags: the first-child chain stays at 256 levels at most, and at
// least one message is given.
TEST(Parser, DeepNestingEndsInSiblingsInsteadOfExhaustingTheStack) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    const Parsed parsed = parse(deep);
    int depth = 0;
    for (const Element* node = parsed.document.get(); node->getNumObjects() > 0; node = node->getElement(0)) ++depth;
    EXPECT_LE(depth, 256);
    EXPECT_FALSE(parsed.errors.empty());
}

// Random damage to valid documents: the parser must neither crash nor hang, and what it
// builds must write itself out, or be refused as a whole by the writer when it holds what XML
// cannot carry (a name that is no XML name).
TEST(Parser, DamagedInputNeverCrashes) {
    // Two valid documents covering the declaration, DOCTYPE, comments, CDATA, instructions,
    // entities, namespaces and high bytes; the rounds alternate between them.
    const std::string seeds[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE d [<!ELEMENT d ANY>]>\n"
        "<d a=\"1\" b='&amp;'><!-- c --><e><![CDATA[x<y]]></e><?pi z?>t &lt; u &#65;</d>",
        "<?xml-stylesheet href=\"s.xsl\"?><x:r xmlns:x=\"u\"><x:a/><b>\xC3\xA4\xE4</b></x:r>",
    };
    // Markup characters, blanks and a few high bytes that most edits draw from; sizeof less one
    // leaves out the terminating NUL.
    const char alphabet[] = "<>/!?&;#=\"'[]- -xa\xA0\xC3\n";
    // A fixed seed makes every run apply the same edits, so a failure repeats.
    std::mt19937 random(20261214);
    for (int round = 0; round < 4000; ++round) {
        std::string text = seeds[round % 2];
        const int edits = 1 + static_cast<int>(random() % 8);
        // An erase can empty the text, and the loop then stops before taking a remainder by zero
        // size.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = random() % text.size();
            // One time in four the byte is any of the 256 values; otherwise it comes from
            // alphabet.
            const char c =
                (random() % 4 == 0) ? static_cast<char>(random() % 256) : alphabet[random() % (sizeof alphabet - 1)];
            // Replaces, inserts, or erases one to six characters; erase stops at the end of the
            // text.
            switch (random() % 3) {
                case 0:
                    text[at] = c;
                    break;
                case 1:
                    text.insert(at, 1, c);
                    break;
                default:
                    text.erase(at, 1 + random() % 6);
                    break;
            }
        }
        // Every third round keeps blanks, so both reading modes meet damaged input.
        const Parsed parsed = parse(text, round % 3 == 0);
        try {
            // A tree the writer refuses as a whole, with UnwritableXml, is skipped; any other
            // exception fails the test.
            parsed.document->generateDoc();
        } catch (const vok::xml::UnwritableXml&) {
            continue;
        }
        // The clone must write the same XML as the tree it came from, and the damaged input is
        // shown on failure.
        std::unique_ptr<Element> copy(parsed.document->clone());
        EXPECT_EQ(copy->generate(vok::xml::MODE_XML), parsed.document->generate(vok::xml::MODE_XML)) << text;
    }
}

// Hostile input costs memory in proportion to its size: the error list keeps its first 100
// messages and counts the rest, and nodes beyond Parser::baseNodes need Parser::bytesPerNode
// characters of input each; at the first node beyond, reading ends and says so.
TEST(Parser, ErrorsAndNodesAreBounded) {
    // The 4000 characters make 1000 </x> tags with two messages each, 2000 in all. The list keeps
    // 100 of them plus one line counting the other 1900.
    const Parsed mismatches = parse("<a>" + repeatedText("</x>", 4000) + "</a>");
    ASSERT_EQ(mismatches.errors.size(), 101u);
    EXPECT_EQ(mismatches.errors[0], "1.7: end tag </x> does not match start tag <a>");
    EXPECT_EQ(mismatches.errors[100], "... and 1900 more");

    // four characters a node: the bound is met where n = baseNodes + 4n / bytesPerNode
    const std::size_t bound = Parser::baseNodes * Parser::bytesPerNode / (Parser::bytesPerNode - 4);
    // The length covers a thousand more <a/> tags than the bound, so reading stops inside r and
    // the trailing <b/> is never reached.
    const Parsed many = parse("<r>" + repeatedText("<a/>", 4 * (bound + 1000)) + "</r><b/>");
    ASSERT_EQ(many.document->getNumObjects(), 1);
    const auto read = static_cast<std::size_t>(many.document->getElement(0)->getNumObjects());
    EXPECT_GT(read, bound - 10);
    EXPECT_LT(read, bound + 10);
    ASSERT_FALSE(many.errors.empty());
    // The first message reports the node limit and that reading stopped there.
    EXPECT_NE(many.errors[0].find("nodes in"), std::string::npos) << many.errors[0];
    EXPECT_NE(many.errors[0].find("the rest is not read"), std::string::npos) << many.errors[0];
}

// A document of more nodes than any fixed bound, each written out as documents write them,
// reads whole from its file: the bound grows with the input.
TEST(Parser, LargeValidDocumentReadsWhole) {
    // Twenty thousand more items than the fixed base, so only a bound that grows with the input
    // reads them all.
    const int items = static_cast<int>(Parser::baseNodes) + 20000;
    TemporaryDirectory folder;
    {
        std::ofstream file(folder.path("large.xml"), std::ios::binary);
        file << "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n<r>\n";
        for (int i = 0; i < items; ++i) file << "<item n=\"" << i << "\" />\n";
        file << "</r>\n";
    }
    Parser parser(folder.string("large.xml"));
    const std::unique_ptr<vok::xml::Document> document = parser.readFile(false);
    // The message is streamed only when the check fails, so index 0 is read only when an error
    // exists.
    EXPECT_TRUE(parser.getErrors().isEmpty()) << parser.getErrors()[0].c_str();
    const Element* root = document->findElement("r", "");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getNumObjects(), items);
    EXPECT_EQ(root->getElement(items - 1)->getAttribute("n").toStdString(), std::to_string(items - 1));
}

// A parser of a program's own that knows one more entity: texts and attribute values both
// decode through it.
TEST(Parser, DerivedParserDecodesItsOwnEntities) {
    // Overrides the virtual decodeEntity and hands every other entity to the base parser.
    class EuroParser : public Parser {
    public:
        using Parser::Parser;
        char decodeEntity(const STRING& entity) override {
            return entity == "&euro;" ? '\x80' : Parser::decodeEntity(entity);
        }
    };
    std::istringstream in("<a v='5 &euro;'>&euro;&amp;</a>");
    EuroParser parser(in);
    // The added entity is decoded in both the attribute value and the text, and &amp; still goes
    // through the base.
    EXPECT_EQ(dumpTree(*parser.readFile(false)), "{a(v=5 \x80){\"\x80&\"}}");
}

// Each kind of hostile markup, deep enough that a frame per level would overflow a small stack:
// nothing deepens the stack, and what follows the damage is still read. One and ten megabytes of
// each, and the time and memory they take, are in bench/markup_bench.cpp.
TEST(Parser, HostileInputOnASmallStack) {
    constexpr std::size_t size = 128u << 10;
    const struct {
        const char* what;
        std::string input;
        std::size_t children;  // of the document
    } cases[] = {
        {"deep nesting", repeatedText("<a>", size), 1},
        {"deep nesting of distinct names",
         [] {
             std::string text;
             for (int i = 0; text.size() < size; ++i) text += "<n" + std::to_string(i) + ">";
             return text;
         }(),
         1},
        {"a long text", "<a>" + repeatedText("t", size) + "</a><b/>", 2},
        {"a run of ampersands", "<a>" + repeatedText("&", size) + "</a><b/>", 2},
        {"an entity that never ends", "<a>&" + repeatedText("x", size) + "</a><b/>", 2},
        {"a long attribute value", "<a v='" + repeatedText("&amp;", size) + "'/><b/>", 2},
        {"a comment full of '>'", "<!--" + repeatedText(">", size) + "--><b/>", 2},
        {"an instruction full of '>'", "<?pi " + repeatedText(">", size) + "?><b/>", 2},
        {"a doctype full of '<'", "<!DOCTYPE " + repeatedText("<", size) + repeatedText(">", size) + "><b/>", 2},
        {"a run of '<!'", repeatedText("<!", size) + "<b/>", 1},
        {"end tags that match nothing", "<a>" + repeatedText("</x>", size) + "</a><b/>", 2},
        {"many attributes",
         "<a " +
             [] {
                 std::string text;
                 for (int i = 0; text.size() < size; ++i) text += "x" + std::to_string(i) + "='' ";
                 return text;
             }() +
             "/><b/>",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs the parse inside onASmallStack, where recursion per level of markup would overflow.
        vok::testing::onASmallStack([&] {
            const Parsed parsed = parse(c.input);
            // Two children mean that the trailing <b/> after the damage was still read as an
            // element.
            EXPECT_EQ(parsed.document->getNumObjects(), static_cast<int>(c.children));
            if (c.children == 2) {
                EXPECT_EQ(parsed.document->getElement(1)->getTag(), STRING("b"));
            }
        });
    }
}
