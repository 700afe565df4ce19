#pragma once
// Case and collation tables for Windows-1252 text, indexed by the unsigned byte value.

namespace vok {

// Windows-1252 upper case: a-z, the accented small letters, š œ ž ÿ. ß and µ stay.
extern const unsigned char upperCaseTable[256];
// The exact inverse of the upper-case pairs.
extern const unsigned char lowerCaseTable[256];
// Collation weights: a permutation of 0..255. NUL, digits, letters (each accented
// form right after its base letter, upper case before lower case), punctuation,
// symbols, white space, controls, undefined bytes.
extern const unsigned char collationTable[256];
// For every byte b the collation weight of upperCaseTable[b].
extern const unsigned char collationTableIgnoreCase[256];

// Three-way comparison of two C strings through a weight table. Only the sign
// and zero carry meaning. Null counts as the empty text.
int compareText(const char* a, const char* b) noexcept;
int compareTextIgnoreCase(const char* a, const char* b) noexcept;

}  // namespace vok
