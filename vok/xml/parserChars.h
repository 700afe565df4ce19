// Character classes and comparisons the parser shares between its source files.
#pragma once

#include "vok/STRING.h"

namespace vok::xml {

// White space between markup: tab to carriage return, blank and the no-break space.
constexpr bool isParserSpace(int c) noexcept { return (c >= 9 && c <= 13) || c == ' ' || c == 0xA0; }

// Equal when only ASCII letters differ in case.
bool equalIgnoringAsciiCase(const char* a, const char* b) noexcept;

}  // namespace vok::xml
