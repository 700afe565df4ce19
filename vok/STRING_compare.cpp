// Three-way comparison of STRING and CI_STRING through the collation weights.
#include <cstddef>
#include <cstring>

#include "vok/STRING.h"
#include "vok/collation_keys.h"
#include "vok/collation_compare.h"

namespace vok {

namespace {

// The rarer cases: an empty side, or UTF-8 text on either side, which is compared
// character by character so that a character weighs the same in every encoding.
[[gnu::noinline]] int compareMixed(const CharTable& weights, const STRING& own, const STRING& other) {
    if (own.isEmpty() || other.isEmpty()) return (own.isEmpty() ? 0 : 1) - (other.isEmpty() ? 0 : 1);
    return compareByCharacters(own, other, weights);
}

inline int compareStrings(const CharTable& weights, const STRING& own, const STRING& other) {
    const STRING_BUFFER* a = own.getBuffer();
    const STRING_BUFFER* b = other.getBuffer();
    // Two 8-bit texts: straight to the bytes (an empty text's NUL orders it first there too).
    if (a && b && a->charset != CHARSET_UTF8 && b->charset != CHARSET_UTF8)
        return compareThrough(weights, a->text(), a->length, b->text(), b->length);
    return compareMixed(weights, own, other);
}

// A C text is Windows-1252; against UTF-8 text it is compared character by character.
int compareWithText(const CharTable& weights, const STRING& own, const char* text) {
    text = text ? text : "";
    if (own.getCharset() == CHARSET_UTF8 && *text != '\0') return compareByCharacters(own, STRING(text), weights);
    return compareThrough(weights, own.c_str(), static_cast<std::size_t>(own.length()), text, std::strlen(text));
}

}  // namespace

int STRING::compareText(const char* text) const { return compareWithText(collationTable, *this, text); }

int STRING::compareMixed(const STRING& other) const { return compareStrings(collationTable, *this, other); }

int CI_STRING::compareText(const char* text) const { return compareWithText(collationTableIgnoreCase, *this, text); }

int CI_STRING::compare(const STRING& other) const { return compareStrings(collationTableIgnoreCase, *this, other); }

}  // namespace vok
