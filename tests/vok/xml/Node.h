// A container element with any tag, for building trees in tests.
#pragma once

#include "vok/xml/XmlContainer.h"

// Keeps the tag it is given, plus one inline flag that answers both isInline and isBlock; it never
// reports a simple tag.
class Node : public vok::xml::XmlContainer {
public:
    explicit Node(const char* tag, bool inlineElement = false) : tag(tag), inlineElement(inlineElement) {}

    vok::STRING getTag() const override { return tag; }
    void setTag(const vok::STRING& newTag) override { tag = newTag; }
    bool isInline() const override { return inlineElement; }
    bool isBlock() const override { return !inlineElement; }
    bool isSimpleTag() const override { return false; }
    // Makes a new, empty Node with the same tag and flag; no children or attributes come along.
    vok::xml::Element* createNew() const override { return new Node(tag.c_str(), inlineElement); }

private:
    vok::STRING tag;
    bool inlineElement;
};
