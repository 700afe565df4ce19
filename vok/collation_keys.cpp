// Collation keys of the characters of a STRING of any mark.
#include "vok/collation_keys.h"

#include "vok/charset.h"

namespace vok {

CollationKeys::CollationKeys(const STRING& text, const CharTable& weights) noexcept
    : pos_(text.c_str()), end_(text.c_str() + text.length()), weights_(weights), charset_(text.getCharset()) {}

bool CollationKeys::next(uint32_t& key) noexcept {
    // A text ends at its length or at an embedded NUL, whichever comes first.
    if (pos_ == end_ || *pos_ == '\0') return false;
    auto byte = static_cast<unsigned char>(*pos_);
    if (byte < 0x80 || charset_ != CHARSET_UTF8) {
        ++pos_;
        if (charset_ == CHARSET_OEM) byte = oemToAnsiChar(byte);
        key = weights_[byte];
        return true;
    }
    const char* after = pos_;
    const UTF8SequenceDecoder sequence = decodeUTF8Sequence(after, end_);
    // decodeUTF8Sequence reads from the copy in after, so an invalid sequence leaves pos_ to step
    // over just its first byte, weighed as that byte.
    if (!sequence.isValid()) {
        ++pos_;
        key = weights_[byte];
        return true;
    }
    pos_ = after;
    const unsigned char ansi = unicodeToAnsi(sequence.code());
    // An unicodeToAnsi result of 0 means no single-byte form, and then 256 + the code point keys
    // it after every byte weight: U+0100 gives 512.
    key = ansi != 0 ? weights_[ansi] : 256 + sequence.code();
    return true;
}

int compareByCharacters(const STRING& a, const STRING& b, const CharTable& weights) noexcept {
    CollationKeys left(a, weights);
    CollationKeys right(b, weights);
    for (;;) {
        uint32_t x = 0;
        uint32_t y = 0;
        const bool more = left.next(x);
        const bool otherMore = right.next(y);
        // Once either text ends, this gives 0 where both ended, 1 where only b did and -1 where
        // only a did, so a proper prefix orders first.
        if (!more || !otherMore) return (more ? 1 : 0) - (otherMore ? 1 : 0);
        if (x != y) return x < y ? -1 : 1;
    }
}

std::uint32_t foldedHash(const STRING& text) noexcept {
    // FNV-1a over the case-folding keys.
    std::uint32_t hash = 2166136261u;
    CollationKeys keys(text, collationTableIgnoreCase);
    for (uint32_t k = 0; keys.next(k);) hash = (hash ^ k) * 16777619u;
    return hash;
}

}  // namespace vok
