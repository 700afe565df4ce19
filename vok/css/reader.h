// Character-level reading of CSS declarations from a stream.
#pragma once

#include <istream>

#include "vok/STRING.h"
#include "vok/css/Value.h"

namespace vok::css {

// The next character; 0 at the end of the stream (a NUL in the text ends it too).
char getChar(std::istream& in);
// The first character that is not white space; 0 at the end.
char skipBlanks(std::istream& in);
// Consumes a comment up to and including "*/" (after "/*" has been read).
void skipComment(std::istream& in);
// The next token: a separator character, a word, or a run of other characters.
STRING readToken(std::istream& in, bool lowerCase);
// The next property value with its important flag.
Value readValue(std::istream& in);
// Characters up to the first delimiter (consumed, not part of the result), trimmed.
STRING readUntil(std::istream& in, const char* delimiters, bool lowerCase);
int hexDigitValue(char c);

}  // namespace vok::css
