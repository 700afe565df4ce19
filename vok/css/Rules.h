// Style-sheet rules: a document keeps a Rules list, a place for the rules of a style sheet with
// their selectors and the style values they give. Nothing in the programs reads style sheets:
// element styles come from "style" attributes alone, so the list stays empty and the fields
// below are never filled.
#pragma once

#include <cstdint>

#include "vok/Array.h"
#include "vok/ArrayOfStrings.h"
#include "vok/STRING.h"
#include "vok/css/Styles.h"

namespace vok::css {

// One compound selector such as div.note#main[lang=de]:first-child, with the way it relates
// to the part before it in the selector.
class SelectorPart {
public:
    std::int32_t combinator = 0;
    STRING tag;
    STRING id;
    STRING pseudo;
    ArrayOfStrings classes;
    ArrayOfStrings attributes;
};

// A complex selector: its specificity and its parts in document order.
class Selector {
public:
    std::int32_t specificity = 0;
    Array<SelectorPart> parts;
};

class Rule {
public:
    STRING selectorText;
    Array<Selector> selectors;
    Styles styles;
};

// The rules of a style sheet, in the order they were given.
class Rules : public Array<Rule> {
public:
    using Array<Rule>::Array;
};

}  // namespace vok::css
