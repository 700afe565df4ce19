// Case tables and collation weights for Windows-1252, built at compile time.
#include "vok/collation.h"
#include "vok/collation_compare.h"

#include <array>
#include <cstring>

namespace vok {

namespace {

// Pairs of (small letter, capital letter) in Windows-1252.
constexpr CharTable makeUpper() {
    CharTable t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
    // ASCII small letters sit 0x20 above their capitals.
    for (int b = 'a'; b <= 'z'; ++b) t[b] = static_cast<unsigned char>(b - 0x20);
    // 0xE0..0xFE map to 0xC0..0xDE the same way; 0xF7 (÷) is skipped because 0xD7 is ×, and ß
    // (0xDF) lies below the range and stays.
    for (int b = 0xE0; b <= 0xFE; ++b) {
        if (b != 0xF7) t[b] = static_cast<unsigned char>(b - 0x20);
    }
    // The remaining pairs have their capitals in 0x80..0x9F; ÿ (0xFF) maps to Ÿ at 0x9F.
    t[0x9A] = 0x8A;
    t[0x9C] = 0x8C;
    t[0x9E] = 0x8E;
    t[0xFF] = 0x9F;
    return t;
}

// Kept as its own constant so makeLower and makeCollationIgnoreCase can read it during constant
// evaluation.
constexpr CharTable kUpper = makeUpper();

constexpr CharTable makeLower() {
    CharTable t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
    for (int b = 0; b < 256; ++b) {
        // Each capital is reached from only one small letter, so no entry is written twice.
        if (kUpper[b] != b) t[kUpper[b]] = static_cast<unsigned char>(b);
    }
    return t;
}

// The bytes in ascending weight, as ranges {first, last}.
struct Range {
    int first, last;
};
constexpr Range kCollationOrder[] = {
    {0x00, 0x00}, {0x30, 0x39}, {0x41, 0x41}, {0xC0, 0xC6}, {0x42, 0x43}, {0xC7, 0xC7}, {0x44, 0x44}, {0xD0, 0xD0},
    {0x45, 0x45}, {0xC8, 0xCB}, {0x46, 0x49}, {0xCC, 0xCF}, {0x4A, 0x4E}, {0xD1, 0xD1}, {0x4F, 0x4F}, {0x8C, 0x8C},
    {0xD2, 0xD6}, {0xD8, 0xD8}, {0x50, 0x53}, {0x8A, 0x8A}, {0x54, 0x54}, {0xDE, 0xDE}, {0x55, 0x55}, {0xD9, 0xDC},
    {0x56, 0x59}, {0x9F, 0x9F}, {0xDD, 0xDD}, {0x5A, 0x5A}, {0x8E, 0x8E}, {0x61, 0x61}, {0xE0, 0xE6}, {0x62, 0x63},
    {0xE7, 0xE7}, {0x64, 0x65}, {0xE8, 0xEB}, {0x66, 0x66}, {0x83, 0x83}, {0x67, 0x69}, {0xEC, 0xEF}, {0x6A, 0x6E},
    {0xF1, 0xF1}, {0x6F, 0x6F}, {0x9C, 0x9C}, {0xF0, 0xF0}, {0xF2, 0xF6}, {0xF8, 0xF8}, {0x70, 0x73}, {0x9A, 0x9A},
    {0xDF, 0xDF}, {0x74, 0x74}, {0xFE, 0xFE}, {0x75, 0x75}, {0xF9, 0xFC}, {0x76, 0x79}, {0xFD, 0xFD}, {0xFF, 0xFF},
    {0x7A, 0x7A}, {0x9E, 0x9E}, {0x21, 0x22}, {0x27, 0x29}, {0x2C, 0x2C}, {0x2E, 0x2F}, {0x3A, 0x3C}, {0x3E, 0x3F},
    {0x5B, 0x5B}, {0x5D, 0x5D}, {0x5C, 0x5C}, {0x7B, 0x7B}, {0x7D, 0x7D}, {0x82, 0x82}, {0x84, 0x85}, {0x8B, 0x8B},
    {0x91, 0x97}, {0x9B, 0x9B}, {0xA1, 0xA1}, {0xAB, 0xAB}, {0xB4, 0xB4}, {0xBB, 0xBB}, {0xBF, 0xBF}, {0xAD, 0xAD},
    {0x23, 0x26}, {0x2A, 0x2B}, {0x2D, 0x2D}, {0x3D, 0x3D}, {0x40, 0x40}, {0x5E, 0x60}, {0x7C, 0x7C}, {0x7E, 0x7E},
    {0x80, 0x80}, {0x86, 0x89}, {0x98, 0x99}, {0xA2, 0xAA}, {0xAC, 0xAC}, {0xAE, 0xB3}, {0xB5, 0xBA}, {0xBC, 0xBE},
    {0xD7, 0xD7}, {0xF7, 0xF7}, {0x09, 0x0D}, {0x20, 0x20}, {0xA0, 0xA0}, {0x01, 0x08}, {0x0E, 0x1F}, {0x7F, 0x7F},
    {0x81, 0x81}, {0x8D, 0x8D}, {0x8F, 0x90}, {0x9D, 0x9D},
};

// Weights from the order; a byte listed twice or missing fails the build.
constexpr CharTable makeCollation() {
    CharTable t{};
    std::array<bool, 256> seen{};
    int weight = 0;
    for (const Range& r : kCollationOrder) {
        for (int b = r.first; b <= r.last; ++b) {
            if (seen[b]) throw "byte listed twice";
            seen[b] = true;
            // 256 bytes give weights 0 to 255, which fit an unsigned char.
            t[b] = static_cast<unsigned char>(weight++);
        }
    }
    if (weight != 256) throw "byte missing";
    return t;
}

constexpr CharTable kCollation = makeCollation();

constexpr CharTable makeCollationIgnoreCase() {
    CharTable t{};
    // Both cases take the capital's weight: 'a' becomes 'A' and gets 11.
    for (int b = 0; b < 256; ++b) t[b] = kCollation[kUpper[b]];
    return t;
}

}  // namespace

// constinit requires compile-time initialization, so other files may use these tables during their
// own static initialization.
constinit const CharTable upperCaseTable = kUpper;
constinit const CharTable lowerCaseTable = makeLower();
constinit const CharTable collationTable = kCollation;
constinit const CharTable collationTableIgnoreCase = makeCollationIgnoreCase();

// The comparisons start on a 64-byte boundary: where their first jumps fell within the processor's
// fetch blocks had changed the time of a short comparison by up to 15 % from one build to the next.
[[gnu::aligned(64)]] int compareText(const char* a, std::size_t na, const char* b, std::size_t nb) noexcept {
    // Case-sensitive: a capital and its small letter carry different weights.
    return compareThrough(collationTable, a, na, b, nb);
}

[[gnu::aligned(64)]] int compareTextIgnoreCase(const char* a, std::size_t na, const char* b, std::size_t nb) noexcept {
    // With this table 'a' and 'A' weigh the same, so texts differing only in case compare equal.
    return compareThrough(collationTableIgnoreCase, a, na, b, nb);
}

[[gnu::aligned(64)]] int compareShortText(const char* a, std::size_t n, const char* b) noexcept {
    // Both texts are taken as n bytes long.
    return compareShort(collationTable, a, b, n);
}

int compareText(const char* a, const char* b) noexcept {
    // Null becomes the literal empty string, whose NUL meets the readable-terminator rule of the
    // length overloads.
    a = a ? a : "";
    b = b ? b : "";
    return compareText(a, std::strlen(a), b, std::strlen(b));
}

int compareTextIgnoreCase(const char* a, const char* b) noexcept {
    a = a ? a : "";
    b = b ? b : "";
    return compareTextIgnoreCase(a, std::strlen(a), b, std::strlen(b));
}

}  // namespace vok
