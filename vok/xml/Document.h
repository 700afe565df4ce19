// The root of a parsed file: a container without tag or attributes that holds the
// declaration, instructions, comments and the root element, and a place for style rules.
#pragma once

#include "vok/css/Rules.h"
#include "vok/xml/XmlContainer.h"

namespace vok::xml {

class Document : public XmlContainer {
public:
    explicit Document(const STRING& fileName = STRING()) : fileName(fileName) {}

    STRING getTag() const override { return STRING(); }
    bool isInline() const override { return false; }
    bool isBlock() const override { return true; }
    bool isSimpleTag() const override { return false; }
    Element* createNew() const override;
    // A document keeps no attributes.
    bool checkAttribute(const STRING& name, const STRING& value) override;
    Element* setAttribute(const STRING& name, const STRING& value) override;
    Element* setAttributeValue(int index, const STRING& value) override;
    void setAttributeName(int index, const STRING& name) override;

    // The XML text of the children.
    virtual STRING generateDoc() const;

    const STRING& getFileName() const noexcept { return fileName; }

    css::Rules styleRules;

private:
    STRING fileName;
};

}  // namespace vok::xml
