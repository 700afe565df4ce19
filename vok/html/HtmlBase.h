// The base of the HTML element classes: HTML's content model (which child tags an element
// may hold, which attributes it accepts) on top of the element model. Tags are upper case;
// attribute names match without regard to case.
#pragma once

#include "vok/css/Styles.h"
#include "vok/xml/XmlContainer.h"

namespace vok::html {

class HtmlBase : public xml::XmlContainer {
public:
    bool isCaseSensitive() const override { return false; }
    // Appends the attributes every HTML element accepts.
    void getValidAttributes(ArrayOfStrings& names) override;
    // Appends the names of getValidChildList (one empty name for an empty list).
    void getValidChildTags(ArrayOfStrings& tags) override;
    bool isValidChild(xml::Element* child) override;
    // The stored attributes, plus a style attribute made from bgcolor, valign, align, width
    // and height when no style is stored.
    STRING getAttributes(int mode) const override;

    // The allowed child tags: upper-case names each ended by a NUL, the list by an empty name.
    virtual const char* getValidChildList() const = 0;
    virtual bool isValidAttribute(const STRING& name);

    // Style values of the element itself; kept for the callers that fill them.
    css::Styles htmlStyles;

protected:
    // Appends a blank and style="..." to text unless style is empty.
    static void appendStyleAttribute(STRING& text, const STRING& style, int mode);
    // Comments, prefixed tags and tags of getValidChildList.
    bool isListedChild(const xml::Element* child) const;
};

// The child lists.
extern const char* const inlineList;
extern const char* const blockList;
extern const char* const headList;
extern const char* const htmlList;
extern const char* const emptyList;

}  // namespace vok::html
