#pragma once
// Helpers shared by the string tests.

#include <climits>
#include <string>

#include "vok/STRING.h"

namespace vok::testing {

// A string holding text with the given mark; mark 0 as the substring primitives leave it.
inline STRING marked(const char* text, int charset) {
    STRING s(text);
    if (charset == CHARSET_UNKNOWN) {
        STRING unknown;
        unknown.attachBuffer(strBufLeft(s.getBuffer(), INT_MAX));
        return unknown;
    }
    s.setCharset(charset);
    return s;
}

// The string's bytes, for comparing with expected texts in test output.
inline std::string bytes(const STRING& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

}  // namespace vok::testing
