#include "vok/T_STRING.h"

namespace vok {

T_STRING::T_STRING(const STRING& text) : STRING(text) {}

T_STRING T_STRING::getFirstToken(const char* delimiters, bool keepBlanks) {
    m_delimiters.reset();
    for (const char* p = delimiters; p != nullptr && *p != '\0'; ++p) {
        m_delimiters.set(static_cast<unsigned char>(*p));
    }
    if (isEmpty()) {
        m_next = -1;
        return T_STRING();
    }
    return tokenFrom(0, keepBlanks);
}

T_STRING T_STRING::getNextToken(bool keepBlanks) {
    // The length is looked up afresh, so a text changed behind the tokenizer's back ends it instead of
    // being read beyond its end.
    if (m_next < 0 || m_next >= length()) {
        m_next = -1;
        return T_STRING();
    }
    return tokenFrom(m_next + 1, keepBlanks);
}

T_STRING T_STRING::tokenFrom(int start, bool keepBlanks) {
    const char* text = c_str();
    const int end = length();
    int stop = start;
    while (stop < end && !m_delimiters.test(static_cast<unsigned char>(text[stop]))) ++stop;
    m_next = stop;

    T_STRING token(subString(start, stop - start));
    if (!keepBlanks) token.trim();
    // A part of the text is in the text's character set; a token of UTF-8 text must not be taken for
    // Windows-1252 later on.
    if (getCharset() == CHARSET_UNKNOWN) {
        token.detectCharset();
    } else if (!token.isEmpty()) {
        token.setCharset(getCharset());
    }
    return token;
}

}  // namespace vok
