// Turning an element tree into text: element text, container content with its line-feed
// layout, text nodes and attribute lists, in the four output modes.
#include <string>
#include <unordered_set>

#include "vok/xml/XmlContainer.h"
#include "vok/xml/XmlText.h"
#include "vok/xml/encode.h"
#include "vok/xml/xmlCharacters.h"

namespace vok::xml {

namespace {

bool endsInLineFeed(const STRING& text) { return text.length() > 0 && text[text.length() - 1] == '\n'; }

// Tags that HTML writes without an end tag.
bool isVoidHtmlTag(const STRING& tag) {
    const CI_STRING name(tag);
    return name == "img" || name == "br" || name == "hr" || name == "link" || name == "meta";
}

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// XML forbids "--" inside a comment: a blank goes between two dashes.
STRING separateDashes(const STRING& text) {
    std::string bytes;
    for (int i = 0; i < text.length(); ++i) {
        bytes += text[i];
        if (text[i] == '-' && text[i + 1] == '-') bytes += ' ';
    }
    STRING result(bytes.c_str());
    if (!result.isEmpty()) result.setCharset(text.getCharset());
    return result;
}

// A CDATA section cannot hold "]]>": the section is closed after "]]" and a new one opened.
STRING splitCDataEnd(const STRING& text) {
    STRING result = text;
    for (int at = result.searchText("]]>"); at >= 0; at = result.searchText("]]>", at + 15))
        result.replaceRange(at, 3, "]]]]><![CDATA[>");
    return result;
}

}  // namespace

STRING Element::generate(int mode) const {
    const STRING tag = getTag();
    const STRING attributes = getAttributes(mode);
    const STRING content = getValue(mode);
    if (tag.isEmpty() && attributes.isEmpty()) return content;
    if (mode == MODE_XML) requireWritableName(tag, "tag");
    STRING text = "<";
    text += tag;
    if (!attributes.isEmpty()) {
        text += ' ';
        text += attributes;
    }
    if (!content.isEmpty()) {
        const bool lineFeeds = (mode == MODE_XML && !holdsPCData) || keepsRawText();
        text += '>';
        if (lineFeeds) text += '\n';
        text += content;
        if (lineFeeds) text += '\n';
        text += "</";
        text += tag;
        text += '>';
    } else if ((isSimpleTag() && mode != MODE_XML) || (mode == MODE_HTML_PAGE && isVoidHtmlTag(tag))) {
        // XML has no tags without an end: there a simple tag closes itself below.
        text += '>';
    } else if (mode == MODE_HTML_PAGE) {
        text += "></";
        text += tag;
        text += '>';
    } else {
        text += " />";
    }
    return text;
}

STRING XmlContainer::getValue(int mode) const {
    STRING text;
    const Element* last = nullptr;
    const int n = getNumObjects();
    for (int i = 0; i < n; ++i) {
        const Element* child = getElement(i);
        const Element* next = i + 1 < n ? getElement(i + 1) : nullptr;
        const STRING piece = child->generate(mode);
        if (mode == MODE_HTML_PAGE && child->getTag() == "BR" && !endsInLineFeed(text)) text += '\n';
        // A lone blank between two elements that are not inline is layout, not content.
        const bool layoutBlank =
            piece == " " && !(last != nullptr && last->isInline()) && !(next != nullptr && next->isInline());
        if (!layoutBlank) {
            text += piece;
            last = child;
        }
        if (next != nullptr && !endsInLineFeed(text) && mode != MODE_RAW && !holdsPCData &&
            (mode == MODE_XML || !child->isInline() || !next->isInline()))
            text += '\n';
    }
    return text;
}

STRING PCData::getValue(int mode) const {
    // XML has no raw text: there the content of a raw-text element is encoded too.
    if (mode == MODE_XML) return encodeXml(text);
    if (mode == MODE_RAW || (parent != nullptr && parent->keepsRawText())) return text;
    return encodeHtml(text);
}

STRING CData::generate(int mode) const {
    if (mode != MODE_XML) return text;
    return "<![CDATA[" + splitCDataEnd(rawXmlText(text)) + "]]>";
}

STRING Comment::generate(int mode) const {
    if (text.isEmpty()) return STRING();
    const STRING body = mode == MODE_XML ? separateDashes(rawXmlText(text)) : text;
    STRING result = "<!--";
    if (!isWhiteSpace(body[0])) result += ' ';
    result += body;
    if (!isWhiteSpace(body[body.length() - 1])) result += ' ';
    result += "-->";
    return result;
}

STRING XmlWithAttributes::getAttributes(int mode) const {
    STRING text;
    std::unordered_set<std::string> written;
    for (int i = 0; i < getNumAttributes(); ++i) {
        if (i > 0) text += ' ';
        const STRING name = getAttributeName(i);
        // XML names an attribute once per element: two names renamed to one cannot be written.
        if (mode == MODE_XML && !written.emplace(name.toStdString()).second)
            throw UnwritableXml("attribute \"" + name + "\" twice");
        text += makeAttributeText(name, getAttributeValue(i), mode);
    }
    return text;
}

}  // namespace vok::xml
