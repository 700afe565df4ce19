// Parsing CSS declarations into Styles and spreading shorthand properties.
#pragma once

#include <istream>

#include "vok/ArrayOfStrings.h"
#include "vok/STRING.h"
#include "vok/css/Styles.h"

namespace vok::css {

// Flags of splitWords: which brackets keep blanks inside a word.
enum SplitFlags : int {
    SPLIT_QUOTES = 1 | 2,
    SPLIT_BRACES = 4,
    SPLIT_BRACKETS = 8,
    SPLIT_PARENTHESES = 16,
    SPLIT_SHORTHAND = 27,
};

// Declarations until the end of the stream or a "}".
void parseDeclarations(Styles& styles, std::istream& in, bool lowerCase);
void parseStyle(Styles& styles, const STRING& text, bool lowerCase);
// Spreads a shorthand member's value over its longhand members; other members: nothing.
void expandShorthand(Styles& styles, int member);
void splitWords(ArrayOfStrings& words, const char* text, int flags);

}  // namespace vok::css
