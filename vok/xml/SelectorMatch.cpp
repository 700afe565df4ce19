// Matching the style-sheet selectors of vok/css/Rules.h against element trees: the walk over
// parents, earlier siblings and attributes is the tree's, so it lives with the element model.
#include <cstring>

#include "vok/css/Rules.h"
#include "vok/xml/Mark.h"
#include "vok/xml/XmlContainer.h"
#include "vok/xml/XmlText.h"

namespace vok::css {

namespace {

// Selectors see elements only: no texts, comments, instructions or the document itself.
bool isElementNode(const xml::Element* node) {
    // A node counts as an element only when it has a non-empty tag and is neither an XmlText nor a
    // Mark. A null pointer fails the test, so callers can pass a parent pointer straight in
    // without checking it first.
    return node != nullptr && !node->getTag().isEmpty() && dynamic_cast<const xml::XmlText*>(node) == nullptr &&
           dynamic_cast<const xml::Mark*>(node) == nullptr;
}

// A parent that is not an element, such as the document itself, gives null. That null ends the
// ancestor walk in Selector::matchesFrom.
const xml::Element* parentElement(const xml::Element& element) {
    const xml::Element* parent = element.parent;
    return isElementNode(parent) ? parent : nullptr;
}

// Walks backwards from the element's own index and skips texts, comments and other non-element
// children. If indexOf does not find the element, it returns -1, the loop starts at -2 and the
// result is null.
const xml::Element* previousElement(const xml::Element& element) {
    const xml::XmlContainer* parent = element.parent;
    if (parent == nullptr) return nullptr;
    for (int i = parent->indexOf(&element) - 1; i >= 0; --i)
        if (isElementNode(parent->getElement(i))) return parent->getElement(i);
    return nullptr;
}

// Case-sensitive elements compare the bytes of the tag. All other elements compare through
// CI_STRING.
bool sameTag(const xml::Element& element, const STRING& tag) {
    if (element.isCaseSensitive()) return std::strcmp(element.getTag().c_str(), tag.c_str()) == 0;
    return CI_STRING(element.getTag()) == tag;
}

// Splits words at space, tab, newline, return and form feed, and looks for an exact whole-word
// match. Example: words "a  big\tbox" and word "big" skip "a" (length 1), then match "big" (length
// 3).
bool hasWord(const STRING& words, const STRING& word) {
    const char* p = words.c_str();
    const std::size_t n = static_cast<std::size_t>(word.length());
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f') ++p;
        const std::size_t length = std::strcspn(p, " \t\n\r\f");
        if (length == n && std::strncmp(p, word.c_str(), n) == 0) return true;
        p += length;
    }
    return false;
}

// Attribute names are compared through CI_STRING, unlike the value comparison in satisfies.
bool hasAttribute(const xml::Element& element, const STRING& name) {
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (CI_STRING(element.getAttributeName(i)) == name) return true;
    return false;
}

// A condition is either "name", which tests only that the attribute is present, or "name=value".
// In the second form the value must match byte for byte. Example: "type=text" gives equals=4, name
// "type", and the attribute's value is compared with "text".
bool satisfies(const xml::Element& element, const STRING& condition) {
    const int equals = condition.searchChar('=');
    if (equals < 0) return hasAttribute(element, condition);
    const STRING name = condition.leftString(equals);
    return hasAttribute(element, name) &&
           std::strcmp(element.getAttribute(name).c_str(), condition.c_str() + equals + 1) == 0;
}

}  // namespace

// Every non-empty component of the part must hold. An empty tag or "*" accepts any tag. The only
// pseudo-class accepted is first-child; any other pseudo-class makes the part fail.
bool SelectorPart::matches(const xml::Element& element) const {
    if (!isElementNode(&element)) return false;
    if (!tag.isEmpty() && std::strcmp(tag.c_str(), "*") != 0 && !sameTag(element, tag)) return false;
    if (!id.isEmpty() && std::strcmp(element.getAttribute("id").c_str(), id.c_str()) != 0) return false;
    if (!pseudo.isEmpty() && (std::strcmp(pseudo.c_str(), "first-child") != 0 || previousElement(element) != nullptr))
        return false;
    // The class attribute is read only when the part names classes. Each class must appear as a
    // whole word in it.
    const STRING classAttribute = classes.isEmpty() ? STRING() : element.getAttribute("class");
    for (const STRING& name : classes)
        if (!hasWord(classAttribute, name)) return false;
    for (const STRING& condition : attributes)
        if (!satisfies(element, condition)) return false;
    return true;
}

// The last part has to match the element itself. Matching then moves leftwards through the parts.
// An empty selector never matches.
bool Selector::matches(const xml::Element& element) const {
    return !parts.isEmpty() && matchesFrom(element, static_cast<int>(parts.getCount()) - 1);
}

// The combinator stored on part says how the element matched by part-1 relates to this one.
// Example: for "ul > li" the parts are [ul, li] and li carries CHILD, so the li's parent element
// must match ul.
bool Selector::matchesFrom(const xml::Element& element, int part) const {
    const SelectorPart& current = parts[static_cast<std::uint32_t>(part)];
    if (!current.matches(element)) return false;
    if (part == 0) return true;
    switch (current.combinator) {
        case SelectorPart::CHILD: {
            const xml::Element* parent = parentElement(element);
            return parent != nullptr && matchesFrom(*parent, part - 1);
        }
        case SelectorPart::ADJACENT: {
            const xml::Element* previous = previousElement(element);
            return previous != nullptr && matchesFrom(*previous, part - 1);
        }
        default:
            // The descendant case tries every ancestor in turn and backtracks on failure. So "div
            // span" matches a span under a div at any depth, even when a nearer div fails the
            // earlier parts.
            for (const xml::Element* ancestor = parentElement(element); ancestor != nullptr;
                 ancestor = parentElement(*ancestor))
                if (matchesFrom(*ancestor, part - 1)) return true;
            return false;
    }
}

// One matching selector in the rule is enough. A rule with no selectors matches nothing.
bool Rule::matches(const xml::Element& element) const {
    for (const Selector& selector : selectors)
        if (selector.matches(element)) return true;
    return false;
}

}  // namespace vok::css
