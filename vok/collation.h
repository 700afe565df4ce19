#pragma once
// Case and collation tables for Windows-1252 text, indexed by the unsigned byte value.

#include <array>
#include <cstddef>

namespace vok {

using CharTable = std::array<unsigned char, 256>;

// Windows-1252 upper case: a-z, the accented small letters, š œ ž ÿ. ß and µ stay.
extern const CharTable upperCaseTable;
// The exact inverse of the upper-case pairs.
extern const CharTable lowerCaseTable;
// Collation weights: a permutation of 0..255. NUL, digits, letters (each accented
// form right after its base letter, upper case before lower case), punctuation,
// symbols, white space, controls, undefined bytes.
extern const CharTable collationTable;
// For every byte b the collation weight of upperCaseTable[b].
extern const CharTable collationTableIgnoreCase;

// Three-way comparison of two C strings through a weight table. Only the sign
// and zero carry meaning. Null counts as the empty text.
int compareText(const char* a, const char* b) noexcept;
int compareTextIgnoreCase(const char* a, const char* b) noexcept;
// The same for texts of known length; a[na] and b[nb] must be readable NULs.
int compareText(const char* a, std::size_t na, const char* b, std::size_t nb) noexcept;
int compareTextIgnoreCase(const char* a, std::size_t na, const char* b, std::size_t nb) noexcept;

}  // namespace vok
