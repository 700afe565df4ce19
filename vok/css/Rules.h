// Style-sheet rules: selectors that pick elements of a tree, each rule with the style values it
// gives them. A document keeps its rules in a Rules list.
#pragma once

#include <cstdint>

#include "vok/Array.h"
#include "vok/ArrayOfStrings.h"
#include "vok/STRING.h"
#include "vok/css/Styles.h"

namespace vok::xml {
class Element;
}

namespace vok::css {

// One compound selector such as div.note#main[lang=de]:first-child, with the way it relates
// to the part before it in the selector.
class SelectorPart {
public:
    enum Combinator : std::int32_t {
        NONE = 0,        // the first part
        DESCENDANT = 1,  // "a b"
        CHILD = 2,       // "a > b"
        ADJACENT = 3,    // "a + b"
    };

    // True when the element itself satisfies the tag, id, class, attribute and pseudo-class
    // tests. Tags compare as the element's isCaseSensitive says.
    bool matches(const xml::Element& element) const;

    std::int32_t combinator = NONE;
    STRING tag;                 // empty or "*": any tag
    STRING id;                  // empty: any id
    STRING pseudo;              // empty, or "first-child"; any other pseudo-class matches nothing here
    ArrayOfStrings classes;     // every one must be among the words of the class attribute
    ArrayOfStrings attributes;  // "name" (present) or "name=value" (exactly equal)
};

// A complex selector: parts in document order, the last one naming the element itself.
class Selector {
public:
    // True when the element, its ancestors and earlier siblings satisfy the parts.
    bool matches(const xml::Element& element) const;

    // Ids, then classes, attributes and pseudo-classes, then tags, weighted 10000, 100 and 1.
    std::int32_t specificity = 0;
    Array<SelectorPart> parts;

private:
    bool matchesFrom(const xml::Element& element, int part) const;
};

class Rule {
public:
    // True when one of the rule's selectors matches the element.
    bool matches(const xml::Element& element) const;

    STRING selectorText;  // the selectors as written, trimmed
    Array<Selector> selectors;
    Styles styles;
};

// The rules of a style sheet, in the order they were given.
class Rules : public Array<Rule> {
public:
    using Array<Rule>::Array;
};

// The most selectors a group, and a whole style sheet, may hold, and the most rules a style
// sheet keeps: each costs far more memory than the text that makes it, so that hostile text
// would otherwise cost hundreds of times its size.
inline constexpr std::uint32_t maxSelectors = 1u << 14;
inline constexpr std::uint32_t maxRules = 1u << 13;

// Selectors separated by commas ("h1, div.note > p") into selectors. False, with selectors
// empty, when one of them cannot be read or there are more than maxSelectors: such a group
// applies to nothing.
bool parseSelectors(const STRING& text, Array<Selector>& selectors);

// Appends the rules of a style-sheet text: selectors, then declarations in braces. Comments
// are skipped; at-rules and rules whose selectors cannot be read are dropped whole. Reading
// ends before the rule that would pass maxRules rules or maxSelectors selectors.
void parseRules(Rules& rules, const STRING& text);

}  // namespace vok::css
