// The document structure elements: HTML, HEAD, TITLE and BODY.
#pragma once

#include "vok/html/interfaces.h"

namespace vok::html {

class HEAD;
class BODY;

class HTML : public NonVisual, public WithValue {
public:
    HTML() = default;
    // With a non-empty title, the head gets a TITLE holding it.
    explicit HTML(const STRING& title);
    STRING getTag() const override { return "HTML"; }
    const char* getValidChildList() const override { return htmlList; }
    xml::Element* createNew() const override { return new HTML; }

    // The head and body children, made and added when there is none (also when the one
    // made before has been removed since).
    HEAD* getHead();
    BODY* getBody();

private:
    template <class Part>
    Part* findOrAdd(Part*& cached);

    HEAD* head = nullptr;
    BODY* body = nullptr;
};

class HEAD : public WithValue, public NonVisual {
public:
    STRING getTag() const override { return "HEAD"; }
    const char* getValidChildList() const override { return headList; }
    xml::Element* createNew() const override { return new HEAD; }
};

class TITLE : public WithPCData, public NonVisual {
public:
    TITLE() = default;
    explicit TITLE(const STRING& text);
    STRING getTag() const override { return "TITLE"; }
    xml::Element* createNew() const override { return new TITLE; }
};

class BODY : public WithBlock, public NonVisual {
public:
    STRING getTag() const override { return "BODY"; }
    xml::Element* createNew() const override { return new BODY; }
    void getValidAttributes(ArrayOfStrings& names) override;
};

}  // namespace vok::html
