// Reading processing instructions, comments, CDATA sections and the DOCTYPE.
#include <cstring>

#include "vok/xml/DocType.h"
#include "vok/xml/Mark.h"
#include "vok/xml/Parser.h"
#include "vok/xml/XmlText.h"
#include "vok/xml/parserChars.h"

namespace vok::xml {

void Parser::readAttribute(STRING& name, STRING& value) {
    value = STRING();
    name = readName();
    if (name.isEmpty() || skipTo("=") == 0) return;
    const int quote = skipTo("\"'");
    scratch.clear();
    if (quote != 0) readUntil(static_cast<char>(quote), scratch);
    // Short values repeat (flags, codes, numbers): equal ones share one string.
    constexpr std::size_t shortValue = 32;
    value = scratch.size() <= shortValue && scratch.find('&') == std::string::npos ? shared(values, scratch)
                                                                                   : decodedText(scratch);
}

void Parser::readAttributesInto(Element& element) {
    STRING name;
    STRING value;
    for (readAttribute(name, value); !name.isEmpty(); readAttribute(name, value)) element.setAttribute(name, value);
}

void Parser::readInstruction(Element& container, const STRING& target) {
    const char* name = target.c_str();
    if (std::strcmp(name, "xml") == 0 || std::strcmp(name, "XML") == 0) {
        auto declaration = std::make_unique<Declaration>();
        readAttributesInto(*declaration);
        skipTo("?");
        skipTo(">");
        if (equalIgnoringAsciiCase(declaration->getAttribute("encoding").c_str(), "UTF-8")) utf8Document = true;
        addNode(container, std::move(declaration));
        return;
    }
    if (std::strcmp(name, "xml-stylesheet") == 0) {
        auto sheet = std::make_unique<StyleSheet>();
        readAttributesInto(*sheet);
        skipTo("?");
        skipTo(">");
        addNode(container, std::move(sheet));
        return;
    }
    std::string body;
    if (!readUntilSuffix(body, "?>")) return;
    // The blanks after the target separate it from the body, and the writer puts one before
    // the "?>": neither belongs to the body.
    STRING value = markedText(body);
    value.trim();
    addNode(container, std::make_unique<ProcInstruction>(target, value));
}

// Appends pieces up to each '>' (the '>' kept) until body ends in suffix, which is then
// removed; false when the input ends first.
bool Parser::readUntilSuffix(std::string& body, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    while (readUntil('>', body)) {
        body += '>';
        if (body.size() >= n && body.compare(body.size() - n, n, suffix) == 0) {
            body.resize(body.size() - n);
            return true;
        }
    }
    return false;
}

std::unique_ptr<Element> Parser::readBangConstruct() {
    std::string collected = "<!";
    for (;;) {
        const int c = next();
        if (c < 0) return nullptr;
        if (isParserSpace(c) || c == '>' || c == '<') {
            giveBack(c);
            return nullptr;
        }
        collected += static_cast<char>(c);
        std::string body;
        if (collected == "<!--")
            return readUntilSuffix(body, "-->") ? std::make_unique<Comment>(markedText(body)) : nullptr;
        if (collected == "<![CDATA[")
            return readUntilSuffix(body, "]]>") ? std::make_unique<CData>(markedText(body)) : nullptr;
        if (collected == "<!DOCTYPE") return readDocType();
    }
}

// The text up to the '>' that closes the declaration; inner <...> pairs are kept.
std::unique_ptr<Element> Parser::readDocType() {
    std::string text;
    int open = 0;
    for (int c = next(); c >= 0; c = next()) {
        if (c == '>' && open == 0) return std::make_unique<DocType>(markedText(text));
        if (c == '<')
            ++open;
        else if (c == '>')
            --open;
        text += static_cast<char>(c);
    }
    return nullptr;
}

}  // namespace vok::xml
