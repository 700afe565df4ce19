// HTML's content model: child lists, accepted attributes and the generated style attribute.
#include "vok/html/HtmlBase.h"

#include <cstring>

#include "vok/xml/XmlText.h"
#include "vok/xml/encode.h"

namespace vok::html {

// Each name ends with a NUL; the literal's own NUL ends the list.
const char* const inlineList =
    "A\0ABBR\0ACRONYM\0APPLET\0B\0BASEFONT\0BDO\0BIG\0BLINK\0BR\0BUTTON\0CITE\0CODE\0DEL\0DFN\0"
    "EM\0FONT\0I\0IMG\0INS\0INPUT\0IFRAME\0KBD\0LABEL\0MAP\0OBJECT\0Q\0SAMP\0SCRIPT\0SELECT\0"
    "SMALL\0SPAN\0STRONG\0SUB\0SUP\0TEXTAREA\0TT\0U\0VAR\0";
// The inline names come first, followed by the block-level names.
const char* const blockList =
    "A\0ABBR\0ACRONYM\0APPLET\0B\0BASEFONT\0BDO\0BIG\0BLINK\0BR\0BUTTON\0CITE\0CODE\0DEL\0DFN\0"
    "EM\0FONT\0I\0IMG\0INS\0INPUT\0IFRAME\0KBD\0LABEL\0MAP\0OBJECT\0Q\0SAMP\0SCRIPT\0SELECT\0"
    "SMALL\0SPAN\0STRONG\0SUB\0SUP\0TEXTAREA\0TT\0U\0VAR\0"
    "ADDRESS\0BLOCKQUOTE\0CENTER\0DEL\0DIR\0DIV\0DL\0FIELDSET\0FORM\0H1\0H2\0H3\0H4\0H5\0H6\0"
    "HR\0INS\0ISINDEX\0MENU\0NOFRAMES\0NOSCRIPT\0OL\0P\0PRE\0TABLE\0UL\0";
const char* const headList = "BASE\0ISINDEX\0LINK\0META\0OBJECT\0SCRIPT\0STYLE\0TITLE\0";
const char* const htmlList = "HEAD\0BODY\0FRAMESET\0";
// Its first name is already empty, so the list holds no tags.
const char* const emptyList = "";

namespace {

// These names are matched without regard to case in isValidAttribute.
constexpr const char* commonAttributes[] = {
    "id",          "title",     "style",       "class",       "dir",        "lang",       "onclick",   "ondblclick",
    "onmousedown", "onmouseup", "onmouseover", "onmousemove", "onmouseout", "onkeypress", "onkeydown", "onkeyup",
};

// Parts of the generated style: the attribute and the text in front of its value.
struct StylePart {
    const char* attribute;
    const char* prefix;
};

// The array order sets the order of the generated style. bgcolor "red" with width "50" gives
// "background-color:red;  width:50;".
constexpr StylePart styleParts[] = {
    {"bgcolor", "background-color:"}, {"valign", " vertical-align:"}, {"align", "  text-align:"}, {"width", "  width:"},
    {"height", "  height:"},
};

}  // namespace

void HtmlBase::getValidAttributes(ArrayOfStrings& names) {
    for (const char* name : commonAttributes) names.push(STRING(name));
}

void HtmlBase::getValidChildTags(ArrayOfStrings& tags) {
    const char* name = getValidChildList();
    if (*name == '\0') {
        // One empty name stands for an empty list.
        tags.push(STRING());
        return;
    }
    // Each step skips a name and its NUL; the empty name ends the loop.
    for (; *name != '\0'; name += std::strlen(name) + 1) tags.push(STRING(name));
}

bool HtmlBase::isListedChild(const xml::Element* child) const {
    // Comments are accepted whatever the list says.
    if (dynamic_cast<const xml::Comment*>(child) != nullptr) return true;
    const STRING tag = child->getTag();
    // A colon after the first character marks a prefixed tag, which is accepted. A colon at
    // position 0 is not.
    if (tag.searchChar(':') > 0) return true;
    // An empty tag (a text node) is refused here; WithPCData allows it.
    if (tag.isEmpty()) return false;
    STRING upper = tag;
    // The lists hold upper-case names, so "td" matches "TD".
    upper.toUpper();
    for (const char* name = getValidChildList(); *name != '\0'; name += std::strlen(name) + 1)
        if (std::strcmp(upper.c_str(), name) == 0) return true;
    return false;
}

bool HtmlBase::isValidChild(xml::Element* child) { return isListedChild(child); }

bool HtmlBase::isValidAttribute(const STRING& name) {
    // Namespace declarations are accepted before the list, and compared with case.
    if (name == "xmlns" || name.beginsWith("xmlns:")) return true;
    ArrayOfStrings names;
    getValidAttributes(names);
    for (const STRING& valid : names)
        if (CI_STRING(valid) == name) return true;
    return false;
}

STRING HtmlBase::getAttributes(int mode) const {
    STRING text = XmlWithAttributes::getAttributes(mode);
    // A stored style wins, and the attributes in styleParts are then not turned into style.
    if (!getAttribute("style").isEmpty()) return text;
    STRING style;
    for (const StylePart& part : styleParts) {
        const STRING value = getAttribute(part.attribute);
        if (value.isEmpty()) continue;
        style += part.prefix;
        style += value;
        style += ';';
    }
    appendStyleAttribute(text, style, mode);
    return text;
}

void HtmlBase::appendStyleAttribute(STRING& text, const STRING& style, int mode) {
    // With no style there is nothing to add, not even the blank.
    if (style.isEmpty()) return;
    text += ' ';
    text += xml::makeAttributeText("style", style, mode);
}

}  // namespace vok::html
