// Processing instructions: the XML declaration, the xml-stylesheet instruction and any other
// instruction with its target and body. All write themselves as <?target attributes body ?>.
#pragma once

#include "vok/xml/XmlWithAttributes.h"

namespace vok::xml {

// An instruction; its tag is the instruction's target. Takes no children.
class Mark : public XmlWithAttributes {
public:
    explicit Mark(const STRING& target) : tag(target) {}

    STRING getTag() const override { return tag; }
    void setTag(const STRING& newTag) override { tag = newTag; }
    STRING getValue(int mode) const override;
    bool isInline() const override { return false; }
    bool isBlock() const override { return true; }
    bool isSimpleTag() const override { return false; }
    // "<?" + target, the attributes and the value each after a blank when not empty, " ?>".
    STRING generate(int mode) const override;
    void getValidChildTags(ArrayOfStrings& tags) override;
    bool isValidChild(Element* child) override;

private:
    STRING tag;
};

// An instruction that carries its data as attributes only.
class Special : public Mark {
public:
    using Mark::Mark;
};

// <?xml version="1.0" encoding="iso-8859-1" ?> until attributes say otherwise.
class Declaration : public Special {
public:
    Declaration();
    Element* createNew() const override;
};

// <?xml-stylesheet type="text/xsl" href="" ?> until attributes say otherwise.
class StyleSheet : public Special {
public:
    StyleSheet();
    Element* createNew() const override;
};

// Any other instruction: its target and its body as written.
class ProcInstruction : public Mark {
public:
    ProcInstruction(const STRING& target, const STRING& value) : Mark(target), value(value) {}

    STRING getValue(int mode) const override;
    void setValue(const STRING& newValue) override { value = newValue; }
    Element* createNew() const override;

private:
    STRING value;
};

}  // namespace vok::xml
