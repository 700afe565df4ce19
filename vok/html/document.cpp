// The document structure elements.
#include "vok/html/document.h"

#include <memory>

namespace vok::html {

namespace {

constexpr const char* bodyAttributes[] = {
    "alink", "background", "bgcolor", "link", "onload", "onunload", "text", "vlink",
};

}  // namespace

HTML::HTML(const STRING& title) {
    if (title.isEmpty()) return;
    auto titleElement = std::make_unique<TITLE>(title);
    if (getHead()->addObject(titleElement.get()) == titleElement.get()) titleElement.release();
}

template <class Part>
Part* HTML::findOrAdd(Part*& cached) {
    // The cached pointer counts only while it is still one of the children: a removed head
    // or body belongs to the caller and may be gone.
    for (int i = 0; i < getNumObjects(); ++i) {
        Part* child = dynamic_cast<Part*>(getElement(i));
        if (child != nullptr && child == cached) return cached;
    }
    auto made = std::make_unique<Part>();
    if (addObject(made.get()) != made.get()) return nullptr;
    cached = made.release();
    return cached;
}

HEAD* HTML::getHead() { return findOrAdd(head); }
BODY* HTML::getBody() { return findOrAdd(body); }

TITLE::TITLE(const STRING& text) { addText(text, false); }

void BODY::getValidAttributes(ArrayOfStrings& names) {
    for (const char* name : bodyAttributes) names.push(STRING(name));
    HtmlBase::getValidAttributes(names);
}

}  // namespace vok::html
