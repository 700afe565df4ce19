/*
 * Tests the vok XML element classes and the file writer writeXmlHeader. The writer puts a
 * declaration, an optional DOCTYPE and a stylesheet line before a root element, and throws
 * UnwritableXml for what XML cannot carry. Trees are built by hand or parsed from memory with
 * Parser, and xmllint, run on the exact bytes, judges whether written text is well-formed. Most
 * writer tests write, parse, write again and compare bytes, so the writer's escaping, character
 * references, line ends and name checks have to match what the parser reads back. The local write
 * helper turns a refusal into a message so that one table can hold both outcomes.
 */
#include "vok/xml/Document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "dumpTree.h"
#include "xmllint.h"
#include "vok/xml/Any.h"
#include "vok/xml/DocType.h"
#include "vok/xml/Mark.h"
#include "vok/xml/Parser.h"
#include "vok/xml/XmlHeader.h"
#include "vok/xml/XmlText.h"
#include "vok/xml/xmlCharacters.h"

using vok::STRING;
using vok::xml::Any;
using vok::xml::Element;
using vok::xml::MODE_XML;

namespace {

// Writes one element in the given mode, MODE_XML unless told otherwise, and copies the STRING's
// text up to its first NUL.
std::string written(const Element& element, int mode = MODE_XML) { return element.generate(mode).c_str(); }

// Parses a whole text from memory through the same Parser that reads files.
std::unique_ptr<vok::xml::Document> parse(const std::string& text) {
    std::istringstream in(text);
    return vok::xml::Parser(in).readFile(false);
}

// xmllint over the exact bytes of a text (the library's UTF-8 helper would convert them).
::testing::AssertionResult bytesAreWellFormed(const STRING& text) {
    // Builds the std::string from pointer and length, so every byte of the STRING reaches xmllint
    // unconverted; exit status 0 means xmllint accepted the text.
    if (runXmllintOnBytes("--noout", std::string(text.c_str(), text.length())).status == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "xmllint refused: " << text.c_str();
}

// A schema-like tree as the administration program writes it.
std::unique_ptr<Any> schemaTree() {
    // The INDEX name holds '<', '&' and double quotes, so writing has to escape it and parsing has
    // to undo that. INDEX is the third child of TABLE, after the two FIELDs.
    auto root = std::make_unique<Any>("DATABASE");
    root->setAttribute("dbVersion", "3");
    auto* table = root->addObject(new Any("TABLE"));
    table->setAttribute("name", "project");
    for (const char* name : {"id", "title"}) {
        Element* field = table->addObject(new Any("FIELD"));
        field->setAttribute("name", name);
        field->setAttribute("unit2", "-1");
    }
    table->addObject(new Any("INDEX"))->setAttribute("name", "a<b & \"c\"");
    return root;
}

}  // namespace

// A Document takes no attributes: the setters return the document itself yet change nothing, and
// it has no tag and no style rules. generateDoc writes its children in order, one per line.
TEST(Document, KeepsNoAttributesAndWritesItsChildren) {
    vok::xml::Document document("dir/file.xml");
    EXPECT_EQ(document.setAttribute("a", "1"), &document);
    EXPECT_EQ(document.setAttributeValue(0, "1"), &document);
    document.setAttributeName(0, "b");
    EXPECT_EQ(document.getNumAttributes(), 0);
    EXPECT_FALSE(document.checkAttribute("a", "1"));
    EXPECT_TRUE(document.getTag().isEmpty());
    EXPECT_TRUE(document.styleRules.isEmpty());

    document.addObject(new vok::xml::Declaration());
    document.addObject(new Any("r"));
    EXPECT_EQ(std::string(document.generateDoc().c_str()), "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n<r />");

    // clone keeps the file name and a copy of the children.
    std::unique_ptr<Element> copy(document.clone());
    auto* copied = dynamic_cast<vok::xml::Document*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_STREQ(copied->getFileName().c_str(), "dir/file.xml");
    EXPECT_EQ(dumpTree(*copied), "{?xml(version=1.0,encoding=iso-8859-1),r}");
}

// clone copies tag, attributes and children, text included, and leaves the copy without a parent;
// the tag can still be changed afterwards.
TEST(Any, KeepsTagAttributesAndChildrenThroughClone) {
    Any field("FIELD");
    field.setAttribute("name", "id");
    field.addObject(new vok::xml::PCData("text"));
    field.addObject(new Any("SUB"))->setAttribute("x", "1");
    std::unique_ptr<Element> copy(field.clone());
    ASSERT_NE(dynamic_cast<Any*>(copy.get()), nullptr);
    EXPECT_EQ(dumpTree(*copy), "FIELD(name=id){\"text\",SUB(x=1)}");
    EXPECT_EQ(copy->parent, nullptr);
    copy->setTag("OTHER");
    EXPECT_STREQ(copy->getTag().c_str(), "OTHER");
}

// Only a display value of exactly 'inline' makes an element inline. The property name matches in
// any case and may be followed by a blank, but the value 'Inline' does not count. Without a style,
// or with any other value, the element is a block, and only 'display:none' stops it being a text
// node.
TEST(Any, DisplayPropertyDecidesInlineBlockAndTextNode) {
    struct {
        const char* style;  // null: no style attribute
        bool isInline, isBlock, isTextNode;
    } const rows[] = {
        {nullptr, false, true, true},
        {"display:inline", true, false, true},
        {"DISPLAY: inline; color: red", true, false, true},
        {"display:none", false, true, false},
        {"display:inline-block", false, true, true},
        {"display:Inline", false, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.style ? row.style : "(none)");
        Any any("span");
        if (row.style) any.setAttribute("style", row.style);
        EXPECT_EQ(any.isInline(), row.isInline);
        EXPECT_EQ(any.isBlock(), row.isBlock);
        EXPECT_EQ(any.isTextNode(), row.isTextNode);
    }
}

// An instruction writes its target, then its attributes escaped, then its body. A StyleSheet
// carries type text/xsl of its own, and setting 'HREF' fills its href, so names match without
// regard to case. Each row is also written raw and compared with a clone written in mode 0.
TEST(Mark, InstructionsWriteTargetAttributesAndBody) {
    vok::xml::ProcInstruction withBody("pi", "abc");
    vok::xml::ProcInstruction withAttribute("pi", "");
    withAttribute.setAttribute("x", "1");
    vok::xml::ProcInstruction both("pi", "body");
    both.setAttribute("a", "<&>");
    vok::xml::StyleSheet sheet;
    sheet.setAttribute("HREF", "x.xsl");
    const vok::xml::Declaration declaration;
    struct {
        const Element& element;
        const char* text;
    } const rows[] = {
        {withBody, "<?pi abc ?>"},
        {withAttribute, "<?pi x=\"1\" ?>"},
        {both, "<?pi a=\"&lt;&amp;&gt;\" body ?>"},
        {sheet, "<?xml-stylesheet type=\"text/xsl\" href=\"x.xsl\" ?>"},
        {declaration, "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(written(row.element), row.text);
        EXPECT_EQ(written(row.element, vok::xml::MODE_RAW), written(*std::unique_ptr<Element>(row.element.clone()), 0));
    }
    EXPECT_STREQ(withBody.getValue(0).c_str(), "abc");
    EXPECT_TRUE(sheet.getValue(0).isEmpty());
}

// Mark elements take no children: getValidChildTags clears even a stale entry, and addObject
// leaves the child out with its parent null. createNew keeps what the constructor set but not
// attributes set later: the StyleSheet copy has type but an empty href, while a ProcInstruction
// keeps its target and body.
TEST(Mark, TakesNoChildrenAndCopiesKeepPresets) {
    vok::xml::StyleSheet sheet;
    vok::ArrayOfStrings tags;
    tags.push("stale");
    sheet.getValidChildTags(tags);
    EXPECT_TRUE(tags.isEmpty());
    Any child("c");
    EXPECT_FALSE(sheet.isValidChild(&child));
    sheet.addObject(&child);
    EXPECT_EQ(sheet.getNumObjects(), 0);
    EXPECT_EQ(child.parent, nullptr);

    std::unique_ptr<Element> fresh(vok::xml::Declaration().createNew());
    EXPECT_EQ(dumpTree(*fresh), "?xml(version=1.0,encoding=iso-8859-1)");
    sheet.setAttribute("href", "y.xsl");
    EXPECT_EQ(dumpTree(*std::unique_ptr<Element>(sheet.createNew())), "?xml-stylesheet(type=text/xsl,href=)");
    EXPECT_EQ(dumpTree(*std::unique_ptr<Element>(vok::xml::ProcInstruction("t", "v").createNew())), "?t[v]");
}

// In MODE_HTML every text is written after '<!DOCTYPE' as it stands, blank or tab included, and
// empty text writes nothing. For rows marked false, MODE_XML throws UnwritableXml. A non-empty
// accepted form, followed by '<r/>', has to satisfy xmllint.
TEST(DocType, WritesItsTextAfterTheKeyword) {
    // XML gets only the forms the writer knows to be well-formed: a root name and an external
    // identifier; an internal subset is refused there.
    struct {
        const char* text;
        const char* written;
        bool xml;
    } const rows[] = {
        {"", "", true},
        {" r [<!ELEMENT r ANY>]", "<!DOCTYPE r [<!ELEMENT r ANY>]>", false},
        {"r", "<!DOCTYPE r>", true},
        {"\tr", "<!DOCTYPE\tr>", true},
        {" r SYSTEM 'r.dtd'", "<!DOCTYPE r SYSTEM 'r.dtd'>", true},
        {" r PUBLIC \"-//x//y\" \"r.dtd\" ", "<!DOCTYPE r PUBLIC \"-//x//y\" \"r.dtd\" >", true},
        {" r SYSTEM", "<!DOCTYPE r SYSTEM>", false},
        {" 1r", "<!DOCTYPE 1r>", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const vok::xml::DocType docType(row.text);
        EXPECT_EQ(written(docType, vok::xml::MODE_HTML), row.written);
        if (!row.xml) {
            EXPECT_THROW(written(docType), vok::xml::UnwritableXml);
            continue;
        }
        EXPECT_EQ(written(docType), row.written);
        if (*row.text != '\0') {
            EXPECT_TRUE(bytesAreWellFormed(STRING(row.written) + "<r/>"));
        }
    }
    // A DocType is no text node, and its clone keeps the text.
    const vok::xml::DocType docType("x");
    EXPECT_FALSE(docType.isTextNode());
    EXPECT_EQ(dumpTree(*std::unique_ptr<Element>(docType.clone())), "DOCTYPE[x]");
}

// A DOCTYPE name d becomes '<!DOCTYPE d SYSTEM "d.dtd">' and a stylesheet name its xml-stylesheet
// line. Each line ends in a line feed, the DOCTYPE comes before the stylesheet, and an empty
// string leaves its line out.
TEST(XmlHeader, DeclarationDoctypeAndStylesheetLines) {
    const Any root("r");
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n";
    struct {
        const char* docType;
        const char* styleSheet;
        std::string text;
    } const rows[] = {
        {"", "", declaration + "<r />"},
        {"schema", "", declaration + "<!DOCTYPE schema SYSTEM \"schema.dtd\">\n<r />"},
        {"", "s.xsl", declaration + "<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\" ?>\n<r />"},
        {"d", "s.xsl",
         declaration + "<!DOCTYPE d SYSTEM \"d.dtd\">\n<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\" ?>\n<r />"},
    };
    for (const auto& row : rows) {
        const STRING text = vok::xml::writeXmlHeader(root, row.docType, row.styleSheet);
        EXPECT_EQ(std::string(text.c_str()), row.text);
        EXPECT_TRUE(bytesAreWellFormed(text));
    }
}

TEST(XmlHeader, WritesSingleByteTextAsTheDeclarationSays) {
    // ISO-8859-1 bytes; every character outside it (the euro sign of Windows-1252, Cyrillic)
    // as a character reference, whatever the mark of the text it came from.
    Any root("r");
    root.setAttribute("name", STRING::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                               "e \xE2\x82\xAC"));
    root.setAttribute("ansi", STRING("\x80\xE4"));
    root.addObject(new vok::xml::PCData(STRING::fromUtf8("\xC3\xA4\xD0\x96")));
    const STRING text = vok::xml::writeXmlHeader(root, "", "");
    EXPECT_NE(text.getCharset(), vok::CHARSET_UTF8);
    EXPECT_NE(std::string(text.c_str())
                  .find("<r name=\"Gr\xFC\xDF"
                        "e &#8364;\" ansi=\"&#8364;\xE4\">\xE4&#1046;</r>"),
              std::string::npos)
        << text.c_str();
    // No byte from 0x80 to 0x9F may remain, since in ISO-8859-1 those are C1 controls; that is why
    // the Windows-1252 euro 0x80 of 'ansi' goes out as &#8364;.
    for (const char c : std::string(text.c_str()))
        EXPECT_FALSE(static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0) << "no C1 bytes";
    EXPECT_TRUE(bytesAreWellFormed(text));

    // Read back, the references are the characters again.
    const std::unique_ptr<vok::xml::Document> document = parse(text.c_str());
    // The parser gives the text back as UTF-8 through toStdString: the euro as E2 82 AC, the
    // Cyrillic Zhe as D0 96.
    const Element* parsed = document->findElement("r", "");
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->getAttribute("name").toStdString(),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC");
    EXPECT_EQ(parsed->getAttribute("ansi").toStdString(), "\xE2\x82\xAC\xC3\xA4");
    EXPECT_EQ(parsed->getValue(vok::xml::MODE_RAW).toStdString(), "\xC3\xA4\xD0\x96");
}

// A UTF-8 document with names and texts beyond ASCII: written again it is well-formed for an
// outside reader and reads back to the same tree.
TEST(XmlHeader, Utf8DocumentReadAndWrittenAgainReadsBackEqual) {
    // Names and values in the UTF-8 source go beyond ASCII, and '&amp;' checks that escaping
    // survives both passes.
    const std::string source =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Stra\xC3\x9F"
        "e \xC3\x84rger=\"\xE2\x82\xAC 5\" x=\"\xD0\xB6\">"
        "<Gr\xC3\xBC\xC3\x9F"
        "e>\xC3\xA4 &amp; \xD0\x96</Gr\xC3\xBC\xC3\x9F"
        "e></Stra\xC3\x9F"
        "e>";
    const std::unique_ptr<vok::xml::Document> first = parse(source.c_str());
    const Element* root = first->findElement(STRING::fromUtf8("Stra\xC3\x9F"
                                                              "e"),
                                             "");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getAttributeName(0).getCharset(), vok::CHARSET_UTF8) << "attribute names keep their mark";
    // Looking up the Windows-1252 name ÄRGER finds the UTF-8 attribute Ärger, so the lookup
    // matches across charset marks and, here, across letter case.
    EXPECT_EQ(root->getAttribute(STRING("\xE4RGER")).toStdString(), "\xE2\x82\xAC 5") << "found by a 1252 name";

    const STRING written = vok::xml::writeXmlHeader(*root, "", "");
    EXPECT_TRUE(bytesAreWellFormed(written));
    const std::unique_ptr<vok::xml::Document> second = parse(written.c_str());
    const Element* again = second->findElement(STRING::fromUtf8("Stra\xC3\x9F"
                                                                "e"),
                                               "");
    ASSERT_NE(again, nullptr);
    // Written again, the reparsed tree gives the same element and the same file, so the first
    // write lost nothing that the parser keeps.
    EXPECT_EQ(again->generate(vok::xml::MODE_XML).toStdString(), root->generate(vok::xml::MODE_XML).toStdString());
    EXPECT_EQ(vok::xml::writeXmlHeader(*again, "", "").toStdString(), written.toStdString());
}

// The schema tree's file, parsed and written again either as a document or from its root, gives
// the identical text, and the INDEX name comes back unescaped.
TEST(XmlHeader, RoundTripThroughTheParserGivesTheSameText) {
    const std::unique_ptr<Any> root = schemaTree();
    const STRING text = vok::xml::writeXmlHeader(*root, "", "");
    EXPECT_TRUE(bytesAreWellFormed(text));

    const std::unique_ptr<vok::xml::Document> document = parse(text.c_str());
    EXPECT_STREQ(document->generateDoc().c_str(), text.c_str());
    const Element* parsedRoot = document->findElement("DATABASE", "");
    ASSERT_NE(parsedRoot, nullptr);
    EXPECT_STREQ(vok::xml::writeXmlHeader(*parsedRoot, "", "").c_str(), text.c_str());
    EXPECT_STREQ(parsedRoot->getElement(0)->getElement(2)->getAttribute("name").c_str(), "a<b & \"c\"");
}

namespace {

// The writer's answer for a tree: the file's text, or the message of its refusal.
struct Writing {
    std::string text;
    std::string refusal;
};

// Only UnwritableXml is caught; any other exception still fails the test.
Writing write(const Element& root) {
    try {
        return {vok::xml::writeXmlHeader(root, "", "").c_str(), {}};
    } catch (const vok::xml::UnwritableXml& e) {
        return {{}, e.getMessage().toStdString()};
    }
}

}  // namespace

// A name XML cannot carry is refused, naming it, instead of being written into a file no reader
// accepts. Everything the writer does write is well-formed for xmllint.
TEST(XmlHeader, NamesThatAreNoXmlNamesAreRefused) {
    const struct {
        const char* what;
        STRING tag;
        STRING attribute;     // empty: none
        std::string refused;  // the name the refusal gives (UTF-8); empty: written
    } cases[] = {
        {"attribute with a blank", "r", "a b", "a b"},
        {"attribute with a quote", "r", "a\"b", "a\"b"},
        {"attribute with '<'", "r", "a<b", "a<b"},
        {"attribute with '='", "r", "a=b", "a=b"},
        {"attribute with '&'", "r", "a&b", "a&b"},
        {"attribute with '/>'", "r", "a/>", "a/>"},
        {"attribute starting with a digit", "r", "1a", "1a"},
        {"tag with a blank", "a b", "", "a b"},
        {"tag with '<'", "a<b", "", "a<b"},
        {"empty tag with an attribute", "", "x", "\"\""},
        {"Cyrillic tag beyond ISO-8859-1", STRING::fromUtf8("\xD0\x96"), "", "\xD0\x96"},
        {"euro sign in a UTF-8 attribute", "r", STRING::fromUtf8("a\xE2\x82\xAC"), "a\xE2\x82\xAC"},
        {"euro sign in a Windows-1252 tag", "a\x80", "", "a\xE2\x82\xAC"},
        {"umlauts, digits, dot, dash, colon", "\xC4rger-1.x",
         STRING::fromUtf8("x:gr\xC3\xB6\xC3\x9F"
                          "e_2"),
         ""},
        {"tag with two colons", "a:b:c", "", "a:b:c"},
        {"attribute with two colons", "r", "a:b:1c", "a:b:1c"},
        {"attribute whose local name starts with a digit", "r", "a:1c", "a:1c"},
        {"tag with an empty prefix", ":a", "", ":a"},
        {"attribute with an empty local name", "r", "a:", "a:"},
        {"empty tag with nothing else", "", "", "without tag, attributes or content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Any root(c.tag);
        if (!c.attribute.isEmpty()) root.setAttribute(c.attribute, "1");
        const Writing writing = write(root);
        if (c.refused.empty()) {
            EXPECT_TRUE(writing.refusal.empty()) << writing.refusal;
            EXPECT_TRUE(bytesAreWellFormed(writing.text.c_str()));
            continue;
        }
        EXPECT_TRUE(writing.text.empty()) << writing.text;
        EXPECT_NE(writing.refusal.find(c.refused), std::string::npos) << writing.refusal;
    }
}

// Whatever the parser makes of a text, written again and read back it writes the same bytes:
// instructions keep their body, characters XML forbids become '?', and what the writer cannot
// carry is refused rather than written wrong.
TEST(XmlHeader, ParsedDocumentsWriteTheSameBytesAgain) {
    const struct {
        const char* what;
        std::string input;
        const char* body;  // the root element as written; nullptr: refused
    } cases[] = {
        {"an instruction", "<r><?pi x?></r>", "<r>\n<?pi x ?>\n</r>"},
        {"an instruction with blanks", "<r><?pi   x y  ?></r>", "<r>\n<?pi x y ?>\n</r>"},
        {"U+FFFE and a C1 control in UTF-8 text",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>a\xEF\xBF\xBE"
         "b\xC2\x85"
         "c</r>",
         "<r>a?b?c</r>"},
        {"a control character by reference", "<r>a&#1;b</r>", "<r>ab</r>"},
        {"a control character as a byte",
         "<r>a\x01"
         "b</r>",
         "<r>ab</r>"},
        {"CR LF by reference in a text", "<r>a&#13;&#10;b&#13;c</r>", "<r>a&#13;\nb&#13;c</r>"},
        {"CR by reference in an attribute", "<r y=\"x&#13;y\"/>", "<r y=\"x&#13;y\" />"},
        {"CR LF, tab and LF by reference in an attribute", "<r y=\"x&#13;&#10;y&#9;z&#10;\"/>",
         "<r y=\"x&#13;&#10;y&#9;z&#10;\" />"},
        {"CR, CR LF and LF written as they stand in an attribute", "<r y=\"a\rb\r\nc\nd\"/>",
         "<r y=\"a&#13;b&#10;c&#10;d\" />"},
        {"CR in an instruction", "<r><?pi a\rb\r\r\nc?></r>", "<r>\n<?pi a\nb\nc ?>\n</r>"},
        {"CR in a comment and a CDATA section", "<r><!--a\r\r\nb--><![CDATA[c\r\r\nd]]></r>",
         "<r>\n<!-- a\nb -->\n<![CDATA[c\nd]]>\n</r>"},
        {"a tag with two colons", "<r><a:b:1c/></r>", nullptr},
        {"an attribute with two colons", "<r a:b:1c='1'/>", nullptr},
        {"an instruction named with a colon", "<r><?a:b x?></r>", nullptr},
        {"an instruction holding '>' after a character written as '?'", "<r><?p /V\x9d>UT?></r>", nullptr},
        {"a declaration inside an element", "<r><?xml version='1.0'?></r>", nullptr},
        {"a document type inside an element", "<r><!DOCTYPE r></r>", nullptr},
        {"a tag that is no name", "<r><a{b/></r>", nullptr},
    };
    // Each accepted case is written, checked by xmllint, parsed again and written again; the
    // second write has to match the first byte for byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto first = parse(c.input);
        const Element* root = first->findElement("r", "");
        ASSERT_NE(root, nullptr);
        const Writing writing = write(*root);
        if (c.body == nullptr) {
            EXPECT_FALSE(writing.refusal.empty()) << writing.text;
            continue;
        }
        ASSERT_TRUE(writing.refusal.empty()) << writing.refusal;
        const std::string declaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n";
        EXPECT_EQ(writing.text, declaration + c.body);
        EXPECT_TRUE(bytesAreWellFormed(writing.text.c_str()));
        const auto second = parse(writing.text);
        const Element* again = second->findElement("r", "");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(write(*again).text, writing.text);
    }
}

// Line ends a tree holds survive the file: CR and CR LF in a text or an attribute go as
// references (a reader makes a line feed of them as they stand); markup without references
// writes them as the line feed a reader would read. Written, read and written again, each tree
// gives the same bytes.
TEST(XmlHeader, LineEndsInTreesWriteTheSameBytesAgain) {
    // Each case builds its tree in a captureless lambda, which converts to the function pointer
    // make.
    const struct {
        const char* what;
        std::unique_ptr<Element> (*make)();
        const char* body;  // the root element as written
    } cases[] = {
        {"CR LF in a text",
         [] {
             auto root = std::make_unique<Any>("r");
             // A lone CR and the CR of a CR LF both go out as &#13; and the LF as a line end, so
             // the text a CR LF b CR c gives a&#13; LF b&#13;c.
             root->addObject(new vok::xml::PCData("a\r\nb\rc"));
             return std::unique_ptr<Element>(std::move(root));
         },
         "<r>a&#13;\nb&#13;c</r>"},
        {"CR LF, tab and LF in an attribute",
         [] {
             auto root = std::make_unique<Any>("r");
             // In an attribute every CR, LF and tab becomes a reference, since a reader turns them
             // into blanks as they stand.
             root->setAttribute("y", "a\r\nb\tc\nd\r");
             return std::unique_ptr<Element>(std::move(root));
         },
         "<r y=\"a&#13;&#10;b&#9;c&#10;d&#13;\" />"},
        {"CR LF in an instruction, a comment and a CDATA section",
         [] {
             auto root = std::make_unique<Any>("r");
             // Where no references exist, CR LF and a lone CR each become one LF; the instruction
             // body also loses its outer blanks, while the comment gets a blank after '<!--'.
             root->addObject(new vok::xml::ProcInstruction("pi", " a\r\nb\r "));
             root->addObject(new vok::xml::Comment("c\r\nd\r"));
             root->addObject(new vok::xml::CData("e\r\nf\r"));
             return std::unique_ptr<Element>(std::move(root));
         },
         "<r>\n<?pi a\nb ?>\n<!-- c\nd\n-->\n<![CDATA[e\nf\n]]>\n</r>"},
    };
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Element> root = c.make();
        const Writing writing = write(*root);
        ASSERT_TRUE(writing.refusal.empty()) << writing.refusal;
        EXPECT_EQ(writing.text, declaration + c.body);
        EXPECT_TRUE(bytesAreWellFormed(writing.text.c_str()));
        // The parsed tree has to write the same bytes again, so the references read back as the
        // line ends they stand for.
        const auto read = parse(writing.text);
        const Element* again = read->findElement("r", "");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(write(*again).text, writing.text);
    }
}
