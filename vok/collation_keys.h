#pragma once
// The characters of a STRING as collation keys, so that texts compare alike whatever
// character-set mark each carries.

#include <cstdint>

#include "vok/STRING.h"
#include "vok/collation.h"

namespace vok {

// Walks a text character by character. A character Windows-1252 has yields the weight of
// its byte; any other yields 256 + its code point, so it orders after every 1252
// character. UTF-8 text is decoded (a byte that starts no valid sequence counts as the
// 1252 character of that byte); OEM text is taken in its Windows-1252 form.
class CollationKeys {
public:
    CollationKeys(const STRING& text, const CharTable& weights) noexcept;
    // The next key; false at the end of the text.
    bool next(uint32_t& key) noexcept;

private:
    const char* pos_;
    const char* end_;
    const CharTable& weights_;
    int charset_;
};

// Three-way comparison character by character through the weights.
int compareByCharacters(const STRING& a, const STRING& b, const CharTable& weights) noexcept;

// A hash that is the same for two strings that compare equal without regard to case,
// whatever their marks: for lookups by name in hashed tables.
std::uint32_t foldedHash(const STRING& text) noexcept;

}  // namespace vok
