// Interface classes that each fix one trait of an HTML element. Every one reaches HtmlBase as
// a shared virtual base, so an element combining two of them holds one HtmlBase.
#pragma once

#include "vok/html/HtmlBase.h"

namespace vok::html {

// Neither inline nor block (document structure).
class NonVisual : public virtual HtmlBase {
public:
    bool isInline() const override { return false; }
    bool isBlock() const override { return false; }
};

class InlineElements : public virtual HtmlBase {
public:
    bool isInline() const override { return true; }
    bool isBlock() const override { return false; }
};

class WithValue : public virtual HtmlBase {
public:
    bool isSimpleTag() const override { return false; }
};

// A tag without content or end tag: takes no children at all.
class SimpleTag : public virtual HtmlBase {
public:
    bool isSimpleTag() const override { return true; }
    const char* getValidChildList() const override { return emptyList; }
    bool isValidChild(xml::Element*) override { return false; }
};

// Takes text children.
class WithPCData : public WithValue {
public:
    const char* getValidChildList() const override { return emptyList; }
    // Text nodes (empty tags) are allowed, elements by the common rule.
    bool isValidChild(xml::Element* child) override;
    // Adds the text as character data; with convertLineBreaks every line feed becomes a
    // LINE_BREAK (carriage returns are dropped). Refused children are freed.
    void addText(const STRING& text, bool convertLineBreaks);
};

class WithInline : public WithPCData {
public:
    const char* getValidChildList() const override { return inlineList; }
};

class WithBlock : public WithInline {
public:
    const char* getValidChildList() const override { return blockList; }
};

}  // namespace vok::html
