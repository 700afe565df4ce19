// Reading content: texts, end tags and elements, with the repairs for misnested markup.
#include <cstring>
#include <string>

#include "vok/xml/Parser.h"
#include "vok/xml/XmlText.h"
#include "vok/xml/parserChars.h"

namespace vok::xml {

namespace {

// Deeper elements are read as siblings: the tree, its output and its destruction all recurse,
// and a hostile file must not exhaust the stack.
constexpr int maxDepth = 256;

// True when trimming leaves nothing of the text.
bool isBlank(const STRING& text) {
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    return static_cast<int>(p - text.c_str()) >= text.length();
}

bool isNamed(const Element* element, const char* name) {
    return element != nullptr && equalIgnoringAsciiCase(element->getTag().c_str(), name);
}

}  // namespace

Parser::Parser(const STRING& fileName) : TextReader(fileName) {}

Parser::Parser(std::istream& stream, const STRING& sourceName) : TextReader(stream, sourceName) {}

Parser::~Parser() = default;

std::unique_ptr<Document> Parser::readFile(bool keepBlanks) {
    auto document = std::make_unique<Document>(getSourceName());
    utf8Document = false;
    nodes = 0;
    consumed = 0;
    cutShort = false;
    // A document has no parent: nothing is handed up out of it.
    readContent(*document, keepBlanks, 0);
    return document;
}

void Parser::setFactory(std::unique_ptr<Factory> newFactory) { factory = std::move(newFactory); }

std::unique_ptr<Element> Parser::createElement(const STRING& tag) {
    if (!factory) factory = std::make_unique<Factory>();
    return factory->createElement(tag);
}

bool Parser::admitNode() {
    if (cutShort) return false;
    if (nodes < baseNodes + consumed / bytesPerNode) {
        ++nodes;
        return true;
    }
    cutShort = true;
    reportError("more than " + STRING(std::to_string(nodes).c_str()) + " nodes in " +
                STRING(std::to_string(consumed).c_str()) +
                " characters, a tree too large for its input; the rest is not read");
    stopReading();
    return false;
}

void Parser::addNode(Element& container, std::unique_ptr<Element> node) {
    if (admitNode() && container.addObject(node.get(), false) == node.get()) node.release();
}

void Parser::addText(Element& container, const STRING& text) {
    auto node = std::make_unique<PCData>(text);
    if (container.isValidChild(node.get()))
        addNode(container, std::move(node));
    else
        reportError("PCDATA not allowed here");
}

Parser::Outcome Parser::readContent(Element& container, bool keepBlanks, int depth) {
    // A blank text waits: it becomes the content of an element that holds nothing else.
    STRING blanks;
    bool complete = false;
    while (!complete) {
        // Trimmed in place, not as a copy: a text that trims to nothing is kept whole instead.
        STRING text = readText();
        const bool trims = !keepBlanks || depth == 0;
        if (text.isEmpty() || (trims && isBlank(text))) {
            blanks = text;
        } else {
            blanks.clear();
            if (trims) text.trim();
            addText(container, text);
        }

        const STRING tag = readTagName();
        if (tag.isEmpty() && isEnd()) break;
        if (tag[0] == '/') {
            skipTo(">");
            if (isNamed(&container, tag.c_str() + 1)) {
                complete = true;
                continue;
            }
            const STRING name = tag.subString(1, tag.length());
            reportError("end tag </" + name + "> does not match start tag <" + container.getTag() + ">");
            if (isNamed(container.parent, name.c_str())) {
                reportError("--> terminating parent");
                return {Outcome::ParentEnds, nullptr};
            }
            reportError("--> ignoring");
            continue;
        }
        blanks.clear();
        if (std::strcmp(tag.c_str(), "!") == 0) {
            if (std::unique_ptr<Element> node = readBangConstruct()) addNode(container, std::move(node));
        } else if (tag[0] == '?') {
            readInstruction(container, tag.subString(1, tag.length()));
        } else {
            Outcome outcome = readElement(container, keepBlanks, depth, tag);
            if (outcome.kind == Outcome::HandedUp) return outcome;
            complete = outcome.kind == Outcome::ParentEnds;
        }
    }
    if (!complete && !container.getTag().isEmpty()) reportError(container.getTag() + " was not terminated correctly");
    if (complete && container.getNumObjects() == 0 && !blanks.isEmpty()) addText(container, blanks);
    return {};
}

Parser::Outcome Parser::readElement(Element& container, bool keepBlanks, int depth, const STRING& tag) {
    if (isEnd()) return {};
    // A '<' that no name follows opens no element (none could be written): what follows it is
    // read as text.
    if (tag.isEmpty()) return {};
    std::unique_ptr<Element> element = createElement(tag);
    if (!element) return {};
    return placeAndRead(container, std::move(element), keepBlanks, depth);
}

Parser::Outcome Parser::placeAndRead(Element& container, std::unique_ptr<Element> element, bool keepBlanks, int depth) {
    for (;;) {
        const STRING prefix = element->getPrefix();
        Element* target = prefix == container.getPrefix() ? &container : container.findAncestorByPrefix(prefix);
        if (target != nullptr && !target->isValidChild(element.get())) {
            reportError("<" + element->getTag() + "> is not allowed within <" + container.getTag() + ">");
            if (container.parent != nullptr && container.parent->isValidChild(element.get()))
                return {Outcome::HandedUp, std::move(element)};
        }
        Element* placed = element.get();
        if (!admitNode() || container.addObject(placed, true) != placed)
            return {};  // refused after all: its message node stands in for it
        element.release();

        readAttributesInto(*placed);
        const int c = skipTo("/>");
        if (c == '/') {
            skipTo(">");
            return {};
        }
        if (c == 0) return {};
        if (placed->keepsRawText()) {
            readRawContent(*placed);
            return {};
        }
        if (placed->isSimpleTag()) return {};
        if (depth + 1 >= maxDepth) {
            reportError("<" + placed->getTag() + "> is nested too deeply; its content follows it");
            return {};
        }
        Outcome inner = readContent(*placed, keepBlanks, depth + 1);
        if (inner.kind != Outcome::HandedUp) return {inner.kind, nullptr};
        element = std::move(inner.element);
    }
}

// The text up to the element's end tag, unparsed, as one CDATA child.
void Parser::readRawContent(Element& element) {
    const std::string endTag = "</" + std::string(element.getTag().c_str());
    std::string raw;
    bool ended = false;
    while (!ended && readUntil('>', raw)) {
        std::size_t end = raw.size();
        while (end > 0 && isParserSpace(static_cast<unsigned char>(raw[end - 1]))) --end;
        ended = end >= endTag.size() &&
                equalIgnoringAsciiCase(raw.substr(end - endTag.size(), endTag.size()).c_str(), endTag.c_str());
        if (ended)
            raw.resize(end - endTag.size());
        else
            raw += '>';
    }
    if (!ended) reportError(element.getTag() + " was not terminated correctly");
    STRING text = markedText(raw);
    text.trim();
    addNode(element, std::make_unique<CData>(text));
}

}  // namespace vok::xml
