// A compact picture of an element tree that shows each node's class, for comparing parsed
// trees with expected ones: a(x=1){"text",b,!--note--,CDATA[raw],?xml(version=1.0),
// ?pi[body],DOCTYPE[text]}.
#pragma once

#include <string>

#include "vok/xml/DocType.h"
#include "vok/xml/Mark.h"
#include "vok/xml/XmlText.h"

// Text-bearing classes are checked first and print only their raw value, with no tag, attributes
// or children. Every other element prints its tag, prefixed with "?" for a Mark, followed by its
// attributes in index order, a bracketed body only for a ProcInstruction, and its children by
// recursion. Because dynamic_cast also matches subclasses, the order of the checks decides which
// form an element gets when it matches more than one class.
inline std::string dumpTree(const vok::xml::Element& element) {
    using namespace vok::xml;
    const auto text = [&element] { return std::string(element.getValue(MODE_RAW).c_str()); };
    if (dynamic_cast<const PCData*>(&element)) return "\"" + text() + "\"";
    if (dynamic_cast<const CData*>(&element)) return "CDATA[" + text() + "]";
    if (dynamic_cast<const Comment*>(&element)) return "!--" + text() + "--";
    if (dynamic_cast<const DocType*>(&element)) return "DOCTYPE[" + text() + "]";
    std::string out = dynamic_cast<const Mark*>(&element) ? "?" : "";
    out += element.getTag().c_str();
    if (element.getNumAttributes() > 0) {
        out += "(";
        for (int i = 0; i < element.getNumAttributes(); ++i) {
            out += i ? "," : "";
            out += std::string(element.getAttributeName(i).c_str()) + "=" + element.getAttributeValue(i).c_str();
        }
        out += ")";
    }
    if (dynamic_cast<const ProcInstruction*>(&element)) out += "[" + text() + "]";
    if (element.getNumObjects() > 0) {
        out += "{";
        for (int i = 0; i < element.getNumObjects(); ++i) out += (i ? "," : "") + dumpTree(*element.getElement(i));
        out += "}";
    }
    return out;
}
