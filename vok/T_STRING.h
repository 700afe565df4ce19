// A string that splits itself into tokens.
//
//   vok::T_STRING line("a;b;;c");
//   for (vok::T_STRING t = line.getFirstToken(";"); !line.atEnd(); t = line.getNextToken()) ...
//
// yields "a", "b", "" and "c". The position is an index and the delimiters are copied, so the
// delimiter text need not outlive the call, and a copy of a T_STRING goes on from where the original
// stood without disturbing it. Consecutive delimiters give empty tokens; atEnd() tells such an empty
// token from the end of the text.
#pragma once

#include <bitset>

#include "vok/STRING.h"

namespace vok {

class T_STRING : public STRING {
public:
    using STRING::STRING;
    T_STRING() = default;
    T_STRING(const STRING& text);  // implicit: any STRING can be tokenized as it is

    // Remembers `delimiters` (any of its characters ends a token; null means none) and returns the text
    // up to the first delimiter. Without `keepBlanks` the token is trimmed of leading and trailing
    // white space. An empty text gives no token (atEnd() is true).
    T_STRING getFirstToken(const char* delimiters, bool keepBlanks = false);

    // Steps over the delimiter that ended the last token and returns the text up to the next one.
    // After the last token it returns an empty string and atEnd() becomes true.
    T_STRING getNextToken(bool keepBlanks = false);

    // True when the last token call found the text used up, and before the first call.
    bool atEnd() const noexcept { return m_next < 0; }

private:
    T_STRING tokenFrom(int start, bool keepBlanks);

    // Index of the delimiter that ended the last token (or the length); -1 when the text is used up.
    int m_next = -1;
    std::bitset<256> m_delimiters;
};

}  // namespace vok
